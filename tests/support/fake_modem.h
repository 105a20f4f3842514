#pragma once
// A pseudo-terminal that plays the modem on the other end of the line: the program opens
// its device (path()), the test reads what arrived and answers. The test keeps the device
// open too, so the line stays up when the program closes it.
#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

class FakeModem {
 public:
  FakeModem();
  // The modem at the far end of a serial line: the test reads and answers on `modem_end`,
  // the program opens `program_end`.
  FakeModem(const std::string& modem_end, std::string program_end);
  ~FakeModem();
  FakeModem(const FakeModem&) = delete;
  FakeModem& operator=(const FakeModem&) = delete;

  const std::string& path() const { return path_; }
  // Everything that arrived so far (read now, without waiting).
  const std::string& received();
  // Waits until what arrived contains `bytes`; false when the deadline passed first.
  bool wait_for(std::string_view bytes, std::chrono::milliseconds deadline = std::chrono::milliseconds(10000));
  // When the byte at `offset` of received() was read: the time of the read that brought it
  // (exact while a wait_for is on, which reads as soon as bytes arrive).
  std::chrono::steady_clock::time_point arrival(std::size_t offset) const;
  void answer(std::string_view bytes);
  // The line settings of the program's side.
  termios line() const;
  // The modem goes away: both ends of the pseudo-terminal are closed.
  void hang_up();
  // A descriptor of the program's side, for the test's own calls on the device (-1 at
  // the far end of a line).
  int device_fd() const { return slave_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::string received_;
  struct Read {
    std::size_t end;  // received_.size() after the read
    std::chrono::steady_clock::time_point at;
  };
  std::vector<Read> reads_;
};
