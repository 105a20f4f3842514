#pragma once
// The host serial devices behind COM1...COM4 (index 0 to 3). TELVANTO_COM1 ... TELVANTO_COM4
// name the device (a USB modem is usually /dev/ttyACM0 or /dev/ttyUSB0); unset, the port is
// /dev/ttyS0 ... /dev/ttyS3. A device is opened the way careful serial programs do it:
// non-blocking, no controlling terminal, an exclusive flock and a UUCP lock file, raw and
// CLOCAL; never the machine's console or a terminal some session runs on. What it sends is
// taken in whenever the platform polls and handed to the receiver. A device that is missing,
// busy or vanishes makes every operation fail quietly.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/serial/serial_holder.h"

inline constexpr int kSerialPortCount = 4;

// The device path of a port: the override, else TELVANTO_COM<n>, else the named path, else
// /dev/ttyS<n - 1>.
std::string serial_device_path(int index);
// The path the user's ports file names for the port (TELVANTO_COM<n> still wins); empty
// gives the default back.
void serial_device_name_path(int index, std::string path);
// Tests point ports at their own fake modems; an empty path gives the default back.
void serial_device_override_path(int index, std::string path);
// Tests name their own list of the kernel's active consoles; empty gives the kernel's back.
void serial_device_override_console_list(std::string path);

enum class SerialOpen {
  opened,
  missing,  // the device cannot be opened at all
  not_a_terminal,
  console,           // the kernel writes its messages there
  own_terminal,      // /dev/tty: whatever terminal the opening program itself runs in
  session_terminal,  // some session runs on it (a login prompt, a shell)
  busy,              // another program holds it (flock, UUCP lock, or opened it exclusively)
  permission,        // the user may not open it (not in the device's group, usually dialout)
};

// Opens the port's device (an open port is closed and opened again).
SerialOpen serial_device_open(int index);
bool serial_device_is_open(int index);
// What the last open of the port gave: `opened`, or why it failed.
SerialOpen serial_device_last_open(int index);
// The other processes that hold the port's device (for a `busy` one).
std::vector<SerialHolder> serial_device_holders(int index);
// Whether the port's device could be opened now: opens it with every check and closes it.
bool serial_device_present(int index);
// Closes the device and releases its locks; harmless for a port that is not open.
void serial_device_close(int index);
// Every open port, for a program made to end early (a signal, a hang-up): no lock file of
// it is left behind.
void serial_device_close_all();

// Receives every byte the open devices send, with the port index.
using SerialReceiver = void (*)(int index, std::span<const std::uint8_t> bytes);
void serial_device_set_receiver(SerialReceiver receiver);

struct SerialLine {
  int baud;       // one of 300, 1200, 2400, 4800, 9600, 19200
  int data_bits;  // 5 to 8
  bool parity;    // parity bit on
  bool odd;       // odd parity, else even
  int stop_bits;  // 1 or 2
};
// Whether a line can run at this many baud (300, 1200, 2400, 4800, 9600, 19200).
bool serial_device_has_speed(int baud);
// Sets the line on the open device, or opens the port for the moment when it is not open.
// False when the device cannot be reached or refuses the settings.
bool serial_device_set_line(int index, const SerialLine& line);

// Sends one byte, waiting at most a few seconds for the device to take it. False when the
// byte was dropped: no device, the wait ran out, or the device vanished. After a wait ran
// out the next bytes are tried without waiting until one goes out, so a stuck device costs
// one wait, not one per byte.
bool serial_device_write(int index, std::uint8_t byte);

// Sets (on) or clears one modem-control line (TIOCM_DTR, TIOCM_RTS) of an open device; false
// where it has none. Tests put a double in its place to see the lines a pseudo-terminal lacks;
// nullptr gives the device's own back.
using SerialModemLines = bool (*)(int fd, int line, bool on);
void serial_device_use_modem_lines(SerialModemLines control);

// Modem-control lines, where the device has them (a pseudo-terminal has none: false).
bool serial_device_set_dtr(int index, bool on);
bool serial_device_set_rts(int index, bool on);
// Carrier detect: 1 on, 0 off or unknown.
int serial_device_carrier(int index);

// HUPCL on the open device: with it the kernel drops DTR when the device is closed for the
// last time, by the program or by its death (kill -9 included). Off by default, so that a
// close (tvconfig, the exit) keeps a call the user is on; on while the program has a call up.
bool serial_device_set_hang_up_on_close(int index, bool on);
// The hang-up a crash sends on the open device: "ATH0" and a carriage return, after "+++"
// between `escape_guard_ms` of silence when the modem is online (0: it is not). An index of
// no open port disarms it.
void serial_device_arm_crash_hang_up(int index, int escape_guard_ms);
// Sends the armed hang-up once; async-signal-safe (writes and sleeps only), for a crash
// signal's handler.
void serial_device_crash_hang_up();
