// The dialer with a fault planted, for the end-to-end tests of the crash signals: once a
// file named "fault-now" appears in the working folder, a second thread writes to memory
// it may not touch (TELVANTO_TEST_FAULT=segv) or calls abort() (=abort), as a bug would.
#include <sys/mman.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

#include "dialer/dialer.h"

namespace {

[[noreturn]] void fault(std::string_view kind) {
  if (kind == "abort") std::abort();
  // A page without access rather than a null pointer, which the sanitizers would report
  // before it became a signal.
  void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
  std::abort();
}

void fault_when_asked(std::string_view kind) {
  while (!std::filesystem::exists("fault-now")) std::this_thread::sleep_for(std::chrono::milliseconds{10});
  fault(kind);
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* kind = std::getenv("TELVANTO_TEST_FAULT"))
    std::thread(fault_when_asked, std::string_view(kind)).detach();
  return dialer_run(parse_command_line(argc, argv));
}
