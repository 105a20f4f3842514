#include "platform/serial/serial_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string_view>

#include "platform/host/input_watch.h"
#include "platform/serial/serial_lock.h"
#include "platform/serial/terminal_owners.h"

namespace {

constexpr std::array<const char*, kSerialPortCount> kVariables = {"TELVANTO_COM1", "TELVANTO_COM2", "TELVANTO_COM3",
                                                                  "TELVANTO_COM4"};
constexpr std::array<const char*, kSerialPortCount> kDefaultDevices = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2",
                                                                       "/dev/ttyS3"};
constexpr const char* kLockFolder = "/var/lock";
// How long one byte may wait for a device that takes nothing (flow control, unplugged).
constexpr int kWriteWaitMs = 3000;

struct Baud {
  int rate;
  speed_t speed;
};
constexpr std::array<Baud, 6> kBauds = {
    {{300, B300}, {1200, B1200}, {2400, B2400}, {4800, B4800}, {9600, B9600}, {19200, B19200}}};
constexpr std::array<tcflag_t, 4> kCharacterSizes = {CS5, CS6, CS7, CS8};

struct Port {
  int fd = -1;
  std::string lock_path;
  bool stalled = false;  // the last byte's wait ran out
};

std::array<Port, kSerialPortCount> ports;
std::array<std::string, kSerialPortCount> overrides;
std::array<std::string, kSerialPortCount> named_paths;
std::array<SerialOpen, kSerialPortCount> last_open_results{};
SerialReceiver receiver = nullptr;

bool valid(int index) { return index >= 0 && index < kSerialPortCount; }
Port* port_of(int index) {
  return valid(index) && ports[static_cast<std::size_t>(index)].fd >= 0 ? &ports[static_cast<std::size_t>(index)]
                                                                        : nullptr;
}

// The device a path names after its links (a /dev/serial/by-id/... link names the real
// device); the path itself when it cannot be resolved.
std::string resolved(const std::string& path) {
  std::array<char, PATH_MAX> real{};
  return ::realpath(path.c_str(), real.data()) != nullptr ? std::string(real.data()) : path;
}

std::string device_name(const std::string& real_path) {
  constexpr std::string_view kDev = "/dev/";
  return real_path.starts_with(kDev) ? real_path.substr(kDev.size()) : real_path;
}

// The line a crash hangs up: its descriptor (-1: no call is up) and the guard time of the
// escape that puts an online modem in command mode first (0: not online). Read in signal
// handlers.
volatile std::sig_atomic_t crash_fd = -1;
volatile std::sig_atomic_t crash_guard_ms = 0;

// Async-signal-safe, as the whole of the crash hang-up is.
void sleep_in_handler(int ms) {
  timespec left{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000L};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

void write_in_handler(int fd, std::string_view bytes) {
  [[maybe_unused]] const ssize_t written = ::write(fd, bytes.data(), bytes.size());
}

void release(Port& port) {
  if (port.fd >= 0 && port.fd == crash_fd) crash_fd = -1;
  if (port.fd >= 0) {
    input_watch_remove(port.fd);
    ::flock(port.fd, LOCK_UN);
    ::close(port.fd);
  }
  uucp_lock_release(port.lock_path);
  port = Port{};
}

int index_of_fd(int fd) {
  for (int i = 0; i < kSerialPortCount; ++i)
    if (ports[static_cast<std::size_t>(i)].fd == fd) return i;
  return -1;
}

// The device has something to read, hung up or failed: read it all, or let it go.
void serve(int fd) {
  const int index = index_of_fd(fd);
  if (index < 0) {
    input_watch_remove(fd);
    return;
  }
  std::array<std::uint8_t, 512> bytes{};
  for (;;) {
    const ssize_t n = ::read(fd, bytes.data(), bytes.size());
    if (n > 0) {
      if (receiver != nullptr) receiver(index, std::span(bytes).first(static_cast<std::size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return;
    release(ports[static_cast<std::size_t>(index)]);  // end of file or EIO: unplugged, or the other end closed
    return;
  }
}

void make_raw(int fd) {
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) return;
  ::cfmakeraw(&settings);
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  settings.c_cflag |= CLOCAL | CREAD;
  // DTR stays up when the port is closed (tvconfig, the exit): a modem set to hang up on
  // DTR loss would drop a call the user is still on.
  settings.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
  // With O_NONBLOCK, VMIN 1 makes a read of nothing fail with EAGAIN; VMIN 0 would return
  // 0, which cannot be told from the end of file of a device that went away.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  ::tcsetattr(fd, TCSANOW, &settings);
}

// Every check and lock; fills the port on success. The console and a session's terminal
// are recognised before the device is opened: even an open and close of them can drop
// their DTR line or wake their driver.
SerialOpen open_checked(int index, Port& port) {
  const std::string path = serial_device_path(index);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return SerialOpen::missing;
  if (!S_ISCHR(info.st_mode)) return SerialOpen::not_a_terminal;
  const std::string real_path = resolved(path);
  // Device 5,0 (/dev/tty) is whichever terminal the opener runs in: here the user's own.
  if (info.st_rdev == ::makedev(5, 0)) return SerialOpen::own_terminal;
  if (terminal_is_console(device_name(real_path))) return SerialOpen::console;
  if (terminal_has_session(info.st_rdev)) return SerialOpen::session_terminal;
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EPERM)) return SerialOpen::permission;
  if (fd < 0 && errno == EBUSY) return SerialOpen::busy;  // opened exclusively (TIOCEXCL) elsewhere
  if (fd < 0) return SerialOpen::missing;
  const auto refuse = [fd](SerialOpen why) {
    ::close(fd);
    return why;
  };
  if (!::isatty(fd)) return refuse(SerialOpen::not_a_terminal);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return refuse(SerialOpen::busy);
  std::string lock_path;
  if (uucp_lock_take(kLockFolder, uucp_lock_name(real_path), lock_path) == UucpLock::held)
    return refuse(SerialOpen::busy);
  make_raw(fd);
  port = Port{fd, lock_path, false};
  return SerialOpen::opened;
}

speed_t speed_of(int baud) {
  for (const Baud& b : kBauds)
    if (b.rate == baud) return b.speed;
  return B0;
}

bool apply_line(int fd, const SerialLine& line) {
  const speed_t speed = speed_of(line.baud);
  if (speed == B0 || line.data_bits < 5 || line.data_bits > 8) return false;
  termios settings{};
  if (::tcgetattr(fd, &settings) != 0) return false;
  ::cfsetispeed(&settings, speed);
  ::cfsetospeed(&settings, speed);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB);
  settings.c_cflag |= kCharacterSizes[static_cast<std::size_t>(line.data_bits - 5)];
  if (line.parity) settings.c_cflag |= PARENB | (line.odd ? PARODD : 0);
  if (line.stop_bits > 1) settings.c_cflag |= CSTOPB;
  return ::tcsetattr(fd, TCSANOW, &settings) == 0;
}

bool ioctl_modem_line(int fd, int line, bool on) { return ::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0; }

SerialModemLines modem_lines = ioctl_modem_line;

bool set_modem_line(int index, int line, bool on) {
  Port* port = port_of(index);
  return port != nullptr && modem_lines(port->fd, line, on);
}

int remaining_ms(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(left.count());
}

}  // namespace

std::string serial_device_path(int index) {
  if (!valid(index)) return {};
  const auto i = static_cast<std::size_t>(index);
  if (!overrides[i].empty()) return overrides[i];
  const char* variable = std::getenv(kVariables[i]);
  if (variable != nullptr && *variable != '\0') return variable;
  return !named_paths[i].empty() ? named_paths[i] : kDefaultDevices[i];
}

void serial_device_name_path(int index, std::string path) {
  if (valid(index)) named_paths[static_cast<std::size_t>(index)] = std::move(path);
}

void serial_device_override_path(int index, std::string path) {
  if (valid(index)) overrides[static_cast<std::size_t>(index)] = std::move(path);
}

void serial_device_use_modem_lines(SerialModemLines control) {
  modem_lines = control != nullptr ? control : ioctl_modem_line;
}

void serial_device_override_console_list(std::string path) { terminal_owners_override_console_list(std::move(path)); }

SerialOpen serial_device_open(int index) {
  if (!valid(index)) return SerialOpen::missing;
  Port& port = ports[static_cast<std::size_t>(index)];
  release(port);
  SerialOpen& result = last_open_results[static_cast<std::size_t>(index)];
  result = open_checked(index, port);
  if (result != SerialOpen::opened) return result;
  if (!input_watch_add(port.fd, serve)) {
    release(port);
    return result = SerialOpen::busy;
  }
  // DTR and RTS on, as a modem expects of a terminal that is ready.
  serial_device_set_dtr(index, true);
  serial_device_set_rts(index, true);
  return SerialOpen::opened;
}

bool serial_device_is_open(int index) { return port_of(index) != nullptr; }

std::vector<SerialHolder> serial_device_holders(int index) {
  if (!valid(index)) return {};
  return serial_holders(serial_device_path(index), kLockFolder);
}

SerialOpen serial_device_last_open(int index) {
  return valid(index) ? last_open_results[static_cast<std::size_t>(index)] : SerialOpen::missing;
}

bool serial_device_present(int index) {
  if (serial_device_is_open(index)) return true;
  if (!valid(index)) return false;
  Port passing;
  const bool present = open_checked(index, passing) == SerialOpen::opened;
  release(passing);
  return present;
}

void serial_device_close(int index) {
  if (valid(index)) release(ports[static_cast<std::size_t>(index)]);
}

void serial_device_close_all() {
  for (Port& port : ports) release(port);
}

void serial_device_set_receiver(SerialReceiver r) { receiver = r; }

bool serial_device_has_speed(int baud) { return speed_of(baud) != B0; }

bool serial_device_set_line(int index, const SerialLine& line) {
  if (Port* port = port_of(index)) return apply_line(port->fd, line);
  if (!valid(index)) return false;
  Port passing;
  if (open_checked(index, passing) != SerialOpen::opened) return false;
  const bool applied = apply_line(passing.fd, line);
  release(passing);
  return applied;
}

bool serial_device_write(int index, std::uint8_t byte) {
  Port* port = port_of(index);
  if (port == nullptr) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(port->stalled ? 0 : kWriteWaitMs);
  for (;;) {
    const ssize_t n = ::write(port->fd, &byte, 1);
    if (n == 1) {
      port->stalled = false;
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      release(*port);  // EIO and the like: the device is gone
      return false;
    }
    const int left = remaining_ms(deadline);
    if (left <= 0) {
      port->stalled = true;
      return false;
    }
    pollfd ready{port->fd, POLLOUT, 0};
    ::poll(&ready, 1, std::min(left, 100));
  }
}

bool serial_device_set_dtr(int index, bool on) { return set_modem_line(index, TIOCM_DTR, on); }
bool serial_device_set_rts(int index, bool on) { return set_modem_line(index, TIOCM_RTS, on); }

int serial_device_carrier(int index) {
  Port* port = port_of(index);
  int lines = 0;
  if (port == nullptr || ::ioctl(port->fd, TIOCMGET, &lines) != 0) return 0;
  return (lines & TIOCM_CAR) != 0 ? 1 : 0;
}

bool serial_device_set_hang_up_on_close(int index, bool on) {
  Port* port = port_of(index);
  termios settings{};
  if (port == nullptr || ::tcgetattr(port->fd, &settings) != 0) return false;
  if (on) settings.c_cflag |= HUPCL;
  else settings.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  return ::tcsetattr(port->fd, TCSANOW, &settings) == 0;
}

void serial_device_arm_crash_hang_up(int index, int escape_guard_ms) {
  const Port* port = port_of(index);
  crash_guard_ms = escape_guard_ms;
  crash_fd = port != nullptr ? port->fd : -1;
}

void serial_device_crash_hang_up() {
  const int fd = crash_fd;
  if (fd < 0) return;
  crash_fd = -1;
  const int guard_ms = crash_guard_ms;
  if (guard_ms > 0) {
    sleep_in_handler(guard_ms);
    write_in_handler(fd, "+++");
    sleep_in_handler(guard_ms);
  }
  write_in_handler(fd, "ATH0\r");
}
