#pragma once
// What each COM port names: TELVANTO_COM1 ... TELVANTO_COM4, else its line in the ports
// file of the config place (~/.config/telvanto/ports, "COM1 = baresip" one port a line),
// else the port's serial device (/dev/ttyS0 ... /dev/ttyS3). A name is a serial device,
// "modemmanager[:N|:EQUIPMENT-ID]", "baresip[:HOST:PORT]" or "desktop".
#include <optional>
#include <string>
#include <string_view>

enum class LineType { serial, modemmanager, baresip, desktop };

struct PortName {
  LineType type = LineType::serial;
  std::string text;    // as written: "/dev/ttyUSB0", "baresip:127.0.0.1:5060"
  std::string target;  // what follows the kind and its colon ("127.0.0.1:5060"); the device for serial
};

// What a name says.
PortName read_port_name(std::string_view text);

// The port's line in the ports file's text ("COM2 = modemmanager:1"); nullopt when it has none.
// Blank lines and lines starting with '#' say nothing; the last line for a port holds.
std::optional<std::string> ports_file_entry(std::string_view file_text, int port);

// The ports file's path; "" where there is no config place.
std::string ports_file_path();

// The port's name now: the environment, else the ports file (read each time), else "".
// An empty result means the serial device's own default.
std::string configured_port_name(int port);

// The port's name as the dialer acts on it (a serial port's default device when neither
// names one).
PortName port_name(int port);
