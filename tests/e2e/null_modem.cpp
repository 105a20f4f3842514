/*
 * Runs socat as a child process that joins two pseudo-terminals, and puts a FakeModem on one of
 * them while the program under test opens the other. When the line does not come up, modem_ stays
 * empty, so a caller checks ready() before it uses modem().
 */
#include "tests/e2e/null_modem.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

NullModem::NullModem(const std::filesystem::path& folder) : program_end_(folder / "ttyLINE0") {
  const std::filesystem::path modem_end = folder / "ttyLINE1";
  const std::string first = "pty,raw,echo=0,link=" + program_end_.string();
  const std::string second = "pty,raw,echo=0,link=" + modem_end.string();
  socat_ = ::fork();
  if (socat_ == 0) {
    ::execlp("socat", "socat", first.c_str(), second.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  if (socat_ < 0) return;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // socat makes both links itself, so neither end can be opened until they exist.
  while (!(std::filesystem::exists(program_end_) && std::filesystem::exists(modem_end))) {
    if (std::chrono::steady_clock::now() > end || ::waitpid(socat_, nullptr, WNOHANG) == socat_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  modem_ = std::make_unique<FakeModem>(modem_end.string(), program_end_.string());
}

NullModem::~NullModem() {
  modem_.reset();
  if (socat_ > 0) {
    ::kill(socat_, SIGTERM);
    ::waitpid(socat_, nullptr, 0);
  }
}
