// The least a terminal program can do with a key: read it in raw mode and write it back in
// one write. The key benchmark runs it in the same pseudo-terminal as the programs it
// compares, so its latency is what the pseudo-terminal and the scheduler cost alone.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>

int main() {
  termios mode{};
  if (tcgetattr(STDIN_FILENO, &mode) == 0) {
    const termios saved = mode;
    cfmakeraw(&mode);
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    std::array<char, 256> bytes{};
    for (;;) {
      pollfd input{STDIN_FILENO, POLLIN, 0};
      if (poll(&input, 1, -1) < 0) continue;
      const ssize_t n = read(STDIN_FILENO, bytes.data(), bytes.size());
      if (n <= 0) break;
      if (n == 1 && bytes[0] == 'q') break;
      if (write(STDOUT_FILENO, bytes.data(), static_cast<std::size_t>(n)) < 0) break;
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  }
  return 0;
}
