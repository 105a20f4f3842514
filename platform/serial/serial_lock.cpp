/*
 * Takes, reads and releases UUCP lock files. Taking one creates the file exclusively; if it exists
 * already, the process id inside decides whether it is ours, held by a live process, or stale and
 * to be replaced. Lookup and release read the owner the same way, so the text and binary forms are
 * decoded in one place. No state is kept here: the caller holds on to lock_path and passes it back
 * for the release.
 */
#include "platform/serial/serial_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr std::string_view kDevPrefix = "/dev/";

pid_t read_owner(const std::string& path) {
  // O_NOFOLLOW refuses a symbolic link under the lock's name, and O_NONBLOCK keeps a FIFO there
  // from stalling the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return 0;
  std::array<char, 32> text{};
  const ssize_t n = ::read(fd, text.data(), text.size() - 1);
  ::close(fd);
  return n <= 0 ? 0 : uucp_lock_owner(std::string_view(text.data(), static_cast<std::size_t>(n)));
}

// Signal 0 only tests for existence; EPERM means the process exists but belongs to another user.
// Without the pid > 0 test, kill would address process groups.
bool process_alive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

bool create_lock(const std::string& path) {
  // O_EXCL lets one of two competing programs create the file; the other gets EEXIST, which
  // uucp_lock_take relies on.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  std::array<char, 16> text{};
  const int length = std::snprintf(text.data(), text.size(), "%10d\n", static_cast<int>(::getpid()));
  const bool written = ::write(fd, text.data(), static_cast<std::size_t>(length)) == length;
  ::close(fd);
  if (!written) ::unlink(path.c_str());
  return written;
}

}  // namespace

pid_t uucp_lock_owner(std::string_view content) {
  // Four bytes without a line feed are the binary form, even when they look like text:
  // pid 8224 is "  \0\0".
  if (content.size() == 4 && content.find('\n') == std::string_view::npos) {
    std::uint32_t binary = 0;
    // Runs from the last byte to the first, as the lowest comes first in the file: 2C 03 00 00
    // gives 0x32C, pid 812.
    for (std::size_t i = 4; i-- > 0;) binary = binary << 8 | static_cast<unsigned char>(content[i]);
    const auto pid = static_cast<std::int32_t>(binary);
    return pid > 0 ? pid : 0;
  }
  const std::string text(content.substr(0, content.find('\0')));
  const long pid = std::strtol(text.c_str(), nullptr, 10);
  // strtol gives 0 for text without digits; the upper bound keeps a larger number from being cut
  // down to some other process's id.
  return pid > 0 && pid <= INT32_MAX ? static_cast<pid_t>(pid) : 0;
}

std::string uucp_lock_name(const std::string& device) {
  // "/dev/pts/3" becomes "pts/3" and then "pts_3"; a path outside /dev keeps its last part.
  std::string name = device.starts_with(kDevPrefix) ? device.substr(kDevPrefix.size()) : device;
  if (const std::size_t slash = name.rfind('/'); !device.starts_with(kDevPrefix) && slash != std::string::npos)
    name = name.substr(slash + 1);
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

UucpLock uucp_lock_take(const std::string& folder, const std::string& name, std::string& lock_path) {
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return UucpLock::not_used;
  const std::string path = folder + "/LCK.." + name;
  // Two tries: the second after a stale lock of a vanished process was removed.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (create_lock(path)) {
      lock_path = path;
      return UucpLock::taken;
    }
    if (errno != EEXIST) return UucpLock::not_used;
    const pid_t owner = read_owner(path);
    if (owner == ::getpid()) {
      lock_path = path;
      return UucpLock::taken;
    }
    if (process_alive(owner)) return UucpLock::held;
    ::unlink(path.c_str());
  }
  return UucpLock::held;
}

pid_t uucp_lock_owner(const std::string& folder, const std::string& name) {
  const pid_t owner = read_owner(folder + "/LCK.." + name);
  return process_alive(owner) ? owner : 0;
}

void uucp_lock_release(const std::string& lock_path) {
  if (lock_path.empty()) return;
  // Read again before removal, so that a file now naming another process stays.
  if (read_owner(lock_path) == ::getpid()) ::unlink(lock_path.c_str());
}
