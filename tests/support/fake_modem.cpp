/*
 * Plays a modem over a new pseudo-terminal or an existing device, with no thread: bytes move only
 * while the test calls in. received() drains the modem's side into a growing buffer and notes the
 * time of each read, which wait_for() and arrival() build on. After hang_up() both descriptors are
 * -1, so nothing more is read or sent, but what had arrived stays.
 */
#include "tests/support/fake_modem.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <utility>

FakeModem::FakeModem() {
  if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // Raw mode keeps the terminal layer from echoing the program's bytes back to it or translating
  // line ends.
  termios raw{};
  ::tcgetattr(slave_, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(slave_, TCSANOW, &raw);
  path_ = ::ttyname(slave_);
}

FakeModem::FakeModem(const std::string& modem_end, std::string program_end) : path_(std::move(program_end)) {
  master_ = ::open(modem_end.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0) return;
  termios raw{};
  ::tcgetattr(master_, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(master_, TCSANOW, &raw);
}

FakeModem::~FakeModem() { hang_up(); }

const std::string& FakeModem::received() {
  std::array<char, 4096> bytes{};
  // The descriptor is non-blocking, so a drained line ends the loop instead of hanging it.
  for (ssize_t n; master_ >= 0 && (n = ::read(master_, bytes.data(), bytes.size())) > 0;) {
    received_.append(bytes.data(), static_cast<std::size_t>(n));
    reads_.push_back({received_.size(), std::chrono::steady_clock::now()});
  }
  return received_;
}

std::chrono::steady_clock::time_point FakeModem::arrival(std::size_t offset) const {
  // Ends are exclusive: with reads ending at 5 and 12, offset 5 belongs to the second.
  for (const Read& read : reads_)
    if (offset < read.end) return read.at;
  return {};
}

bool FakeModem::wait_for(std::string_view bytes, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (received().find(bytes) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || master_ < 0) return false;
    // The time left is positive here; a negative timeout would make poll wait forever.
    pollfd ready{master_, POLLIN, 0};
    ::poll(&ready, 1, static_cast<int>(std::min<long>(left.count(), 50)));
  }
  return true;
}

void FakeModem::answer(std::string_view bytes) {
  if (master_ >= 0) (void)!::write(master_, bytes.data(), bytes.size());
}

termios FakeModem::line() const {
  termios t{};
  if (slave_ >= 0) {
    ::tcgetattr(slave_, &t);
  } else if (const int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
    ::tcgetattr(fd, &t);
    ::close(fd);
  }
  return t;
}

void FakeModem::hang_up() {
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  master_ = slave_ = -1;
}
