/*
 * Appends what a descriptor has to the string, chunk by chunk, up to a limit per call.
 */
#include "platform/input_read.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

bool read_input_burst(int fd, std::string& bytes) {
  std::array<char, 4096> buffer;
  std::size_t got = 0;
  while (got < kMostInputPerPass) {
    const ssize_t count = ::read(fd, buffer.data(), std::min(buffer.size(), kMostInputPerPass - got));
    if (count > 0) {
      bytes.append(buffer.data(), static_cast<std::size_t>(count));
      got += static_cast<std::size_t>(count);
    } else if (count == 0) {
      // After some bytes, the end still reads as true; only a call that got nothing returns false.
      return got > 0;  // readable yet empty: the other side has gone
    } else if (errno != EINTR) {
      return got > 0 || errno == EAGAIN || errno == EWOULDBLOCK;  // EIO: hung up
    }
  }
  return true;
}
