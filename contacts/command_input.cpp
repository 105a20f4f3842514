#include "contacts/command_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace {

// Far beyond any address book; keeps a wrong file from eating memory.
constexpr std::size_t kLargestInput = 64u << 20;

}  // namespace

std::optional<std::string> read_command_input(const char* file, std::string& error) {
  const bool standard_input = std::strcmp(file, "-") == 0;
  const int fd = standard_input ? STDIN_FILENO : ::open(file, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  const std::string name = standard_input ? "standard input" : file;
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    error = name + ": " + std::strerror(errno);
    if (fd >= 0 && !standard_input) ::close(fd);
    return std::nullopt;
  }
  if (S_ISDIR(info.st_mode)) error = name + " is a folder";
  else if (!standard_input && !S_ISREG(info.st_mode)) error = name + " is not a regular file";
  if (!standard_input) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::string content;
  std::array<char, 65536> buffer;
  while (error.empty()) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = name + ": " + std::strerror(errno);
    else if (content.size() + static_cast<std::size_t>(n) > kLargestInput) error = name + " is larger than 64 MB";
    else content.append(buffer.data(), static_cast<std::size_t>(n));
  }
  if (!standard_input) ::close(fd);
  if (!error.empty()) return std::nullopt;
  return content;
}
