#include "platform/file_mapping.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

// Pages are given back a quarter of a megabyte at a time: one call for each contact would
// cost more than the reading.
constexpr std::size_t kGiveBackStep = 256 * 1024;

// The one mapping the SIGBUS handler knows; set while it exists.
const char* volatile mapped_base = nullptr;
volatile std::size_t mapped_size = 0;
volatile sig_atomic_t cut = 0;
struct sigaction before_ours {};

std::size_t page_size() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }

// A touch past the end of a file that shrank: zero pages go in place of the rest of the
// mapping, and the reading goes on over them. Any other bus error is not ours: the handler
// that was there before takes it (or the default, which ends the process).
void on_bus_error(int sig, siginfo_t* info, void* context) {
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  const auto base = reinterpret_cast<std::uintptr_t>(mapped_base);
  if (base != 0 && address >= base && address < base + mapped_size) {
    const std::uintptr_t page = address & ~(static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)) - 1);
    const std::size_t rest = base + mapped_size - page;
    if (::mmap(reinterpret_cast<void*>(page), rest, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
        MAP_FAILED) {
      cut = 1;
      return;
    }
  }
  if ((before_ours.sa_flags & SA_SIGINFO) != 0 && before_ours.sa_sigaction != nullptr) {
    before_ours.sa_sigaction(sig, info, context);
  } else if (before_ours.sa_handler != SIG_DFL && before_ours.sa_handler != SIG_IGN) {
    before_ours.sa_handler(sig);
  } else {
    ::signal(SIGBUS, SIG_DFL);  // the fault happens again on return, and ends the process
  }
}

}  // namespace

bool file_mapping_open(FileMapping& mapping, int fd, std::size_t size) {
  if (size == 0) return true;
  void* base = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (base == MAP_FAILED) return false;
  ::madvise(base, size, MADV_SEQUENTIAL);
  mapping.base = static_cast<const char*>(base);
  mapping.size = size;
  cut = 0;
  mapped_size = size;
  mapped_base = mapping.base;
  struct sigaction ours {};
  ours.sa_sigaction = on_bus_error;
  ours.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&ours.sa_mask);
  ::sigaction(SIGBUS, &ours, &before_ours);
  return true;
}

void file_mapping_done_before(FileMapping& mapping, std::size_t offset) {
  if (mapping.base == nullptr) return;
  if (offset < mapping.given_back) mapping.given_back = 0;  // a new pass over the text
  const std::size_t whole_pages = offset / page_size() * page_size();
  if (whole_pages < mapping.given_back + kGiveBackStep) return;
  ::madvise(const_cast<char*>(mapping.base), whole_pages, MADV_DONTNEED);
  mapping.given_back = whole_pages;
}

bool file_mapping_was_cut() { return cut != 0; }

FileMapping::~FileMapping() {
  if (base == nullptr) return;
  const int saved_errno = errno;
  ::sigaction(SIGBUS, &before_ours, nullptr);
  mapped_base = nullptr;
  mapped_size = 0;
  ::munmap(const_cast<char*>(base), size);
  errno = saved_errno;
}
