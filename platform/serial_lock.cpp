/*
 * Manages lock files named LCK..<name> that mark a device as in use by a process id.
 * uucp_lock_take loops over create, read the owner, and remove if stale; the other functions reuse
 * the same owner reading and liveness test. The file on disk is the sole state, so whoever takes a
 * lock must keep lock_path for uucp_lock_release.
 */
#include "platform/serial_lock.h"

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

// The process id in a lock file: ASCII digits (the usual form) or a 4-byte binary
// number (the old form); 0 when it holds neither.
pid_t read_owner(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return 0;
  std::array<char, 32> text{};
  // One byte stays unread and zero, because strtol below needs a terminated string.
  const ssize_t n = ::read(fd, text.data(), text.size() - 1);
  ::close(fd);
  if (n == 4 && (text[0] < ' ' || text[1] < ' ')) {
    std::int32_t binary = 0;
    // The bytes 2C 03 00 00 give 0x32C, pid 812. The cast to unsigned char keeps a byte of 0x80 or
    // more from spreading its sign over the higher bits.
    for (int i = 3; i >= 0; --i) binary = binary << 8 | static_cast<unsigned char>(text[static_cast<std::size_t>(i)]);
    return binary;
  }
  if (n <= 0) return 0;
  const long pid = std::strtol(text.data(), nullptr, 10);
  return pid > 0 ? static_cast<pid_t>(pid) : 0;
}

bool process_alive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

bool create_lock(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  std::array<char, 16> text{};
  // Ten columns, a line feed and the terminator fill 12 of the 16 bytes; pid 812 gets seven
  // leading spaces, which strtol skips on reading.
  const int length = std::snprintf(text.data(), text.size(), "%10d\n", static_cast<int>(::getpid()));
  const bool written = ::write(fd, text.data(), static_cast<std::size_t>(length)) == length;
  ::close(fd);
  // A partly written file would name no owner or a wrong one, so it is removed.
  if (!written) ::unlink(path.c_str());
  return written;
}

}  // namespace

std::string uucp_lock_name(const std::string& device) {
  std::string name = device.starts_with(kDevPrefix) ? device.substr(kDevPrefix.size()) : device;
  if (const std::size_t slash = name.rfind('/'); !device.starts_with(kDevPrefix) && slash != std::string::npos)
    name = name.substr(slash + 1);
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

UucpLock uucp_lock_take(const std::string& folder, const std::string& name, std::string& lock_path) {
  // Creating a file needs both write and search permission on the folder.
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return UucpLock::not_used;
  const std::string path = folder + "/LCK.." + name;
  // Two tries: the second after a stale lock of a vanished process was removed.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (create_lock(path)) {
      lock_path = path;
      return UucpLock::taken;
    }
    // EEXIST is the one failure that says somebody has the lock; after another, such as a full
    // disk, there is no owner to look up.
    if (errno != EEXIST) return UucpLock::not_used;
    const pid_t owner = read_owner(path);
    // A file with our own id counts as taken, so taking the same lock twice succeeds.
    if (owner == ::getpid()) {
      lock_path = path;
      return UucpLock::taken;
    }
    if (process_alive(owner)) return UucpLock::held;
    ::unlink(path.c_str());
  }
  // The file was there again on the second try, or could not be removed.
  return UucpLock::held;
}

pid_t uucp_lock_owner(const std::string& folder, const std::string& name) {
  const pid_t owner = read_owner(folder + "/LCK.." + name);
  // A lock left by a process that is gone reports 0, like a missing file.
  return process_alive(owner) ? owner : 0;
}

void uucp_lock_release(const std::string& lock_path) {
  if (lock_path.empty()) return;
  if (read_owner(lock_path) == ::getpid()) ::unlink(lock_path.c_str());
}
