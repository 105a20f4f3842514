#pragma once
// The modem start, dialing an entry behind the dialing box with the hang-up after a key,
// and the digits and the name of a directory line.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

// The modem settings of the configuration, read at the moment of use.
struct ModemSettings {
  int com_port;  // 0 = COM1
  int baud_rate;
  std::string_view dial_command;  // "ATDT" or "ATDP"
  std::string_view dial_prefix;
  std::string_view init_string;
};

inline constexpr const char* dialing_box[] = {"< Dialing ......>", " ", "Pickup Phone and Press any key",
                                              "to disconnect Modem", "< Wait for Ring.... >", nullptr};

// Every digit a line of 80 characters can hold, and the terminating zero.
inline constexpr std::size_t kDialDigitsSize = 81;
using DialDigits = std::array<char, kDialDigitsSize>;
// The first 39 columns without their digits, and the terminating zero.
inline constexpr std::size_t kNameColumns = 39;
using CallName = std::array<char, kNameColumns + 1>;

// Opens the port, sets its line to 8 data bits, no parity, 1 stop bit at the baud rate,
// sends the init string and a carriage return. Results are not looked at.
void modem_init(const ModemSettings& settings);

// What the caller does during a dial: `each_pass` runs once a pass of the wait for the key
// (reading the modem's answers); `online` says whether the modem answered CONNECT.
struct DialWatch {
  void (*each_pass)() = nullptr;
  bool (*online)() = nullptr;
};

// Dial command, prefix, digits, carriage return; waits for a key or button; then hangs up.
void dial_entry(const ModemSettings& settings, const char* digits, const DialWatch& watch = {});

// Hangs up in either state of the modem: DTR dropped for a second where the device has modem
// lines; when it is online, "+++" with a second of silence before and after puts it in
// command mode; then "ATH0" and a carriage return.
void hang_up(bool online);

// The digits '0' to '9' of the line up to its first zero byte, in order, zero-terminated
// (at most out.size() - 1 of them); returns how many were copied.
int extract_digits(std::string_view line, std::span<char> out);
// The first 39 characters of the line without the digits, zero-terminated.
void extract_name(std::string_view line, CallName& out);

// The dial of a number worked out beforehand ("0114930123456", "6175550100,,12"): the
// dialing box at row 10, column 23 with the number on its first line, dial_entry, the box closed.
void dial_number(const ModemSettings& settings, std::string_view number, const DialWatch& watch = {});

// The whole dial of a line: its digits, the dialing box at row 10, column 23, dial_entry,
// the box closed.
void dial_line(const ModemSettings& settings, std::string_view line, const DialWatch& watch = {});
