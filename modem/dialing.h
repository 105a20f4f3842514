#pragma once
// The modem start, the dial command and the hang-up in either state of the modem.
#include <string_view>

// The modem settings of the configuration, read at the moment of use.
struct ModemSettings {
  int com_port;  // 0 = COM1
  int baud_rate;
  std::string_view dial_command;  // "ATDT" or "ATDP"
  std::string_view dial_prefix;
  std::string_view init_string;
};

// Opens the port, sets its line to 8 data bits, no parity, 1 stop bit at the baud rate,
// sends the init string and a carriage return. Results are not looked at.
void modem_init(const ModemSettings& settings);

// The dial command, the prefix, the digits and a carriage return.
void send_dial_command(const ModemSettings& settings, const char* digits);

// Hangs up in either state of the modem: DTR dropped for a second where the device has modem
// lines; when it is online, "+++" with 1.25 s of silence before and after (more than the
// modem's guard time) puts it in command mode; then "ATH0" and a carriage return.
void hang_up(bool online);

// While a call is up (`online` given, saying whether the modem answered CONNECT), an ending
// of the program that it survives long enough to act on hangs the line up first, a crash
// sends the hang-up, and closing the port (the death of the program too) drops DTR (HUPCL);
// nullptr when the call is over: HUPCL is off again, so a close keeps DTR up.
void hang_up_at_ending(bool (*online)());
// The call went online (CONNECT) or fell back (NO CARRIER): what a crash sends to hang up.
void note_call_online(bool online);
