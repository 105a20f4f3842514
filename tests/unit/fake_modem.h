#pragma once
// A pseudo-terminal that plays the modem on the other end of the line: the program opens
// its device (path()), the test reads what arrived and answers.
#include <termios.h>

#include <string>
#include <string_view>

class FakeModem {
 public:
  FakeModem();
  ~FakeModem();
  FakeModem(const FakeModem&) = delete;
  FakeModem& operator=(const FakeModem&) = delete;

  const std::string& path() const { return path_; }
  // Everything that arrived so far (read now, without waiting).
  const std::string& received();
  void answer(std::string_view bytes);
  // The line settings of the program's side.
  termios line() const;
  // The modem goes away: both ends of the pseudo-terminal are closed.
  void hang_up();
  // A descriptor of the program's side, for the test's own calls on the device.
  int device_fd() const { return slave_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
  std::string received_;
};

// The folder of the test, fresh and empty, made current for its lifetime.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string previous_;
  std::string path_;
};

std::string read_whole_file(const std::string& path);
void write_whole_file(const std::string& path, std::string_view bytes);
