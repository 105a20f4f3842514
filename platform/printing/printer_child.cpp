#include "platform/printing/printer_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace {

constexpr int kSliceMs = 50;
// The signals the program handles; the child takes their default actions, so that a crash
// in it never gives the parent's terminal back.
constexpr std::array kHandledSignals = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGTSTP, SIGCONT, SIGWINCH,
                                        SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGPIPE, SIGXFSZ,
                                        SIGUSR1, SIGUSR2, SIGALRM, SIGTTIN, SIGTTOU};

int progress_fd = -1;  // in the child: where progress is reported

std::uint64_t monotonic_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec) / 1000000;
}

[[noreturn]] void run_child(const std::function<int()>& work, int report_fd, pid_t parent) {
  for (const int sig : kHandledSignals) ::signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a program that ends takes its print job with it
  if (::getppid() != parent) ::_exit(255);
  // Nothing the print service's library says may reach the terminal.
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
    if (null >= 0) ::dup2(null, fd);
  ::setpgid(0, 0);  // the terminal's Ctrl-C belongs to the program, not to its helper
  progress_fd = report_fd;
  ::_exit(work() & 0xFF);
}

PrinterChildResult stop(pid_t child, PrinterChildEnd end) {
  ::kill(child, SIGKILL);
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
  return {end, 0};
}

PrinterChildResult collect(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return {PrinterChildEnd::not_started, 0};
  }
  if (WIFEXITED(status)) return {PrinterChildEnd::finished, WEXITSTATUS(status)};
  return {PrinterChildEnd::finished, 255};  // ended by a signal: the work failed
}

}  // namespace

PrinterChildResult printer_child_run(const std::function<int()>& work, int limit_ms, bool (*go_on)()) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return {PrinterChildEnd::not_started, 0};
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return {PrinterChildEnd::not_started, 0};
  }
  if (child == 0) {
    ::close(report[0]);
    run_child(work, report[1], parent);
  }
  ::close(report[1]);
  std::uint64_t deadline = monotonic_ms() + static_cast<std::uint64_t>(limit_ms);
  PrinterChildResult result{PrinterChildEnd::not_started, 0};
  for (;;) {
    pollfd fd{report[0], POLLIN, 0};
    const int ready = ::poll(&fd, 1, kSliceMs);
    if (ready > 0) {
      std::array<char, 64> steps;
      const ssize_t n = ::read(report[0], steps.data(), steps.size());
      if (n == 0) {  // the child closed its end: it has ended
        result = collect(child);
        break;
      }
      if (n > 0) deadline = monotonic_ms() + static_cast<std::uint64_t>(limit_ms);
    }
    if (monotonic_ms() >= deadline) {
      result = stop(child, PrinterChildEnd::timed_out);
      break;
    }
    if (go_on != nullptr && !go_on()) {
      result = stop(child, PrinterChildEnd::cancelled);
      break;
    }
  }
  ::close(report[0]);
  return result;
}

void printer_child_progress() {
  if (progress_fd < 0) return;
  const char step = '.';
  while (::write(progress_fd, &step, 1) < 0 && errno == EINTR) {}
}
