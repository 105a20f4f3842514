#include "platform/terminal/input_read.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

bool read_input_burst(int fd, std::string& bytes) {
  std::array<char, 4096> buffer;
  std::size_t got = 0;
  while (got < kMostInputPerPass) {
    const std::size_t asked = std::min(buffer.size(), kMostInputPerPass - got);
    const ssize_t count = ::read(fd, buffer.data(), asked);
    if (count > 0) {
      bytes.append(buffer.data(), static_cast<std::size_t>(count));
      got += static_cast<std::size_t>(count);
      // Less than asked is all there was: one more read would only say so, a system call
      // more on every key.
      if (static_cast<std::size_t>(count) < asked) return true;
    } else if (count == 0) {
      return got > 0;  // readable yet empty: the other side has gone
    } else if (errno != EINTR) {
      return got > 0 || errno == EAGAIN || errno == EWOULDBLOCK;  // EIO: hung up
    }
  }
  return true;
}
