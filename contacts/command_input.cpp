/*
 * Gets the bytes of a named file or of standard input, either as a mapping or as a copy in memory.
 * Opening first refuses what is not a regular file or is too large, then tries to map, and falls
 * back to the read loop that standard input also uses. The later calls act only on a mapped input.
 */
#include "contacts/command_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/files/file_descriptor.h"

namespace {

// Far beyond any address book; keeps a wrong file from eating memory.
constexpr std::size_t kLargestInput = 64u << 20;
constexpr const char* kTooLarge = " is larger than 64 MB";

bool read_whole(int fd, const std::string& name, std::string& bytes, std::string& error) {
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n == 0) return true;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = name + ": " + std::strerror(errno);
      return false;
    }
    // Checked before the append, so the text never grows past the limit even when the source gives
    // no size beforehand.
    if (bytes.size() + static_cast<std::size_t>(n) > kLargestInput) {
      error = name + kTooLarge;
      return false;
    }
    bytes.append(buffer.data(), static_cast<std::size_t>(n));
  }
}

}  // namespace

bool open_command_input(const char* file, CommandInput& input, std::string& error) {
  struct stat info {};
  if (std::strcmp(file, "-") == 0) {
    // When fstat fails here, the read below is left to report the error.
    if (::fstat(STDIN_FILENO, &info) == 0 && S_ISDIR(info.st_mode)) {
      error = "standard input is a folder";
      return false;
    }
    return read_whole(STDIN_FILENO, "standard input", input.bytes, error);
  }
  // Not blocking on a FIFO or a device named by mistake: they are refused below.
  const FileDescriptor fd(::open(file, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  const std::string name = file;
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
    error = name + ": " + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(info.st_mode)) error = name + " is a folder";
  else if (!S_ISREG(info.st_mode)) error = name + " is not a regular file";
  else if (static_cast<std::size_t>(info.st_size) > kLargestInput) error = name + kTooLarge;
  // The error text doubles as the refusal flag, so the caller must pass it in empty or a good file
  // is refused.
  if (!error.empty()) return false;
  // A file that shows no size (the kernel's own) or cannot be mapped is read instead.
  input.mapped = info.st_size > 0 && file_mapping_open(input.mapping, fd.get(), static_cast<std::size_t>(info.st_size));
  if (input.mapped) return true;
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return read_whole(fd.get(), name, input.bytes, error);
}

void command_input_done_before(CommandInput& input, std::size_t offset) {
  if (input.mapped) file_mapping_done_before(input.mapping, offset);
}

// The cut flag takes no mapping as argument, so an input that was read into memory must not
// consult it.
bool command_input_changed(const CommandInput& input) { return input.mapped && file_mapping_was_cut(); }
