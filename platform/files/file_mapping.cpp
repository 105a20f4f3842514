#include "platform/files/file_mapping.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace {

// What one touch reads in: few enough signals for a file of megabytes, little memory.
constexpr std::size_t kPiece = 128 * 1024;
// Pieces are given back a quarter of a megabyte at a time: a call for each contact read
// would cost more than the reading.
constexpr std::size_t kGiveBackStep = 256 * 1024;

// The one mapping the signal handler knows, set while it exists.
char* volatile mapped_base = nullptr;
volatile std::size_t mapped_reserved = 0;
volatile std::size_t mapped_size = 0;
volatile int mapped_fd = -1;
volatile sig_atomic_t cut = 0;
struct sigaction before_ours {};

// Reads the piece at `offset` of the file into the room; zeros stay where the file has
// fewer bytes now than it had. Only calls that are safe in a signal handler.
bool read_piece(std::size_t offset) {
  char* const at = mapped_base + offset;
  const std::size_t room = mapped_reserved - offset < kPiece ? mapped_reserved - offset : kPiece;
  if (::mprotect(at, room, PROT_READ | PROT_WRITE) != 0) return false;
  const std::size_t wanted = mapped_size - offset < room ? mapped_size - offset : room;
  std::size_t got = 0;
  while (got < wanted) {
    const ssize_t n = ::pread(mapped_fd, at + got, wanted - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < wanted) cut = 1;
  return ::mprotect(at, room, PROT_READ) == 0;
}

void pass_on(int sig, siginfo_t* info, void* context) {
  if ((before_ours.sa_flags & SA_SIGINFO) != 0 && before_ours.sa_sigaction != nullptr) {
    before_ours.sa_sigaction(sig, info, context);
  } else if (before_ours.sa_handler != SIG_DFL && before_ours.sa_handler != SIG_IGN) {
    before_ours.sa_handler(sig);
  } else {
    ::signal(sig, SIG_DFL);  // the fault happens again on return, and ends the process
  }
}

// A first touch of a piece not read yet reads it in; any other fault is not ours: the
// handler that was there before takes it (or the default, which ends the process).
void on_fault(int sig, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  const auto base = reinterpret_cast<std::uintptr_t>(mapped_base);
  const bool ours = base != 0 && address >= base && address < base + mapped_reserved;
  if (ours && read_piece((address - base) / kPiece * kPiece)) {
    errno = saved_errno;
    return;
  }
  errno = saved_errno;
  pass_on(sig, info, context);
}

}  // namespace

bool file_mapping_open(FileMapping& mapping, int fd, std::size_t size) {
  if (size == 0) return true;
  const std::size_t reserved = (size + kPiece - 1) / kPiece * kPiece;
  void* base = ::mmap(nullptr, reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) return false;
  const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (kept < 0) {
    ::munmap(base, reserved);
    return false;
  }
  mapping.base = static_cast<char*>(base);
  mapping.size = size;
  mapping.reserved = reserved;
  mapping.fd = kept;
  cut = 0;
  mapped_fd = kept;
  mapped_size = size;
  mapped_reserved = reserved;
  mapped_base = mapping.base;
  struct sigaction ours {};
  ours.sa_sigaction = on_fault;
  ours.sa_flags = SA_SIGINFO;
  sigemptyset(&ours.sa_mask);
  ::sigaction(SIGSEGV, &ours, &before_ours);
  return true;
}

void file_mapping_done_before(FileMapping& mapping, std::size_t offset) {
  if (mapping.base == nullptr) return;
  if (offset < mapping.given_back) mapping.given_back = 0;  // a new pass over the text
  const std::size_t whole_pieces = offset / kPiece * kPiece;
  if (whole_pieces < mapping.given_back + kGiveBackStep) return;
  // Read in again when touched again.
  ::mprotect(mapping.base, whole_pieces, PROT_NONE);
  ::madvise(mapping.base, whole_pieces, MADV_DONTNEED);
  mapping.given_back = whole_pieces;
}

bool file_mapping_was_cut() { return cut != 0; }

FileMapping::~FileMapping() {
  if (base == nullptr) return;
  const int saved_errno = errno;
  ::sigaction(SIGSEGV, &before_ours, nullptr);
  mapped_base = nullptr;
  mapped_reserved = 0;
  ::munmap(base, reserved);
  ::close(fd);
  errno = saved_errno;
}
