#pragma once
// A null-modem cable of two linked pseudo-terminals made by socat: what one end sends the
// other receives, and each end is a tty device with line settings of its own.
#include <sys/types.h>

#include <filesystem>
#include <memory>

#include "tests/support/fake_modem.h"

class NullModem {
 public:
  // The two ends appear as links in the folder: program_end() and the modem's.
  explicit NullModem(const std::filesystem::path& folder);
  ~NullModem();
  NullModem(const NullModem&) = delete;
  NullModem& operator=(const NullModem&) = delete;

  bool ready() const { return modem_ != nullptr; }
  // The path the program opens: a link to a pseudo-terminal, like /dev/serial/by-id/...
  std::string program_end() const { return program_end_.string(); }
  FakeModem& modem() { return *modem_; }

 private:
  pid_t socat_ = -1;
  std::filesystem::path program_end_;
  std::unique_ptr<FakeModem> modem_;
};
