#include "platform/signals/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

namespace {

// Every signal whose default action ends the process and that is sent rather than caused
// by the instruction running; the real-time signals are added at install.
constexpr std::array kEndingSignals = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM,
                                       SIGPROF, SIGPIPE, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
// Signals that mean the program itself went wrong: they never wait for a poll.
constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// A terminal window closed under an interactive shell sends two hang-ups about half a
// millisecond apart (the shell's and the kernel's); a second ending signal this soon after
// the first waits with it. Later, the program is taken not to be polling: it ends at once.
constexpr std::int64_t kSecondEndingWaitsMs = 2000;

SignalHooks hooks{};
void (*volatile crash_hook)() = nullptr;
volatile std::sig_atomic_t repaint_pending = 0;
volatile std::sig_atomic_t defer_endings = 0;
volatile std::sig_atomic_t pending_end = 0;
std::atomic<std::int64_t> pending_since_ms{0};
bool stop_allowed = false;   // SIGTSTP was not ignored at start: something can continue us
volatile pid_t lent_to = 0;  // the child program that has the terminal, or 0
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "read and written in signal handlers");
std::array<struct sigaction, NSIG> previous{};  // what each signal did before ours
std::terminate_handler previous_terminate = nullptr;
std::array<int, 2> wake_pipe = {-1, -1};  // read end, write end

// A stack overflow can only be reported on a stack of its own.
alignas(16) std::array<std::byte, 64 * 1024> crash_stack;

// Async-signal-safe: a full pipe already says what one more byte would.
void wake() {
  if (wake_pipe[1] < 0) return;
  const int saved_errno = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = ::write(wake_pipe[1], &byte, 1);
  errno = saved_errno;
}

void restore() {
  if (hooks.restore != nullptr) hooks.restore();
}

// Ends the program the way the signal would have without us: the handler that was there
// before (a sanitizer's, say) or the default action, so the exit status tells the signal.
void on_crash_signal(int sig, siginfo_t* info, void*) {
  const int saved_errno = errno;
  if (void (*const hook)() = crash_hook; hook != nullptr) {
    crash_hook = nullptr;
    hook();
  }
  restore();
  sigaction(sig, &previous[static_cast<std::size_t>(sig)], nullptr);
  // A fault of the processor comes back by itself when the instruction runs again; a signal
  // that was sent (kill, raise, abort) is sent again, and arrives once this handler returns.
  const bool fault =
      info != nullptr && info->si_code > 0 && (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL);
  if (!fault) raise(sig);
  errno = saved_errno;
}

// A write past RLIMIT_FSIZE (SIGXFSZ) or into a pipe or socket whose reader has gone
// (SIGPIPE, a printer's pipe say): the kernel signals it as if the process had sent the
// signal to itself, while a kill from outside carries the sender's pid.
bool from_own_write(int sig, const siginfo_t* info) {
  return (sig == SIGXFSZ || sig == SIGPIPE) && info != nullptr && info->si_code == SI_USER &&
         info->si_pid == ::getpid();
}

std::int64_t monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);  // async-signal-safe
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void on_ending_signal(int sig, siginfo_t* info, void* context) {
  if (from_own_write(sig, info)) return;  // the write fails instead (EFBIG, EPIPE)
  if (defer_endings != 0 && pending_end == 0) {
    pending_since_ms = monotonic_ms();
    pending_end = sig;
    wake();
    return;
  }
  if (defer_endings != 0 && monotonic_ms() - pending_since_ms < kSecondEndingWaitsMs) return;
  on_crash_signal(sig, info, context);
}

sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int sig : kEndingSignals) sigaddset(&set, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
  return set;
}

void install_handler(int sig, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
}

// A shell takes the terminal back as soon as the process it started stops. With the terminal
// lent to a child program, that one must have given the terminal back and stopped first:
// stopped in the middle of that by the shell's SIGTTOU, it would stop again after `fg`.
void wait_until_child_stopped() {
  const pid_t child = lent_to;
  if (child <= 0) return;
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(child), &info, WSTOPPED | WEXITED | WNOWAIT) != 0 && errno == EINTR) {}
}

// Stopped from outside: give the terminal back, then stop as the default action would.
void on_stop(int) {
  const int saved_errno = errno;
  wait_until_child_stopped();
  restore();
  install_handler(SIGTSTP, SIG_DFL, 0);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);  // stopped here until continued
  install_handler(SIGTSTP, on_stop, 0);
  // The kernel drops the stop of an orphaned process group (a program that a terminal
  // window runs directly, with no shell to continue it): take the terminal again.
  if (hooks.resume != nullptr) hooks.resume();
  repaint_pending = 1;
  errno = saved_errno;
  wake();
}

void on_continue(int) {
  const int saved_errno = errno;
  if (hooks.resume != nullptr) hooks.resume();
  repaint_pending = 1;
  errno = saved_errno;
  wake();
}

void on_window_change(int) {
  repaint_pending = 1;
  wake();
}

void on_terminate() {
  restore();
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

bool ignored(int sig) {
  struct sigaction current {};
  sigaction(sig, nullptr, &current);
  return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN;
}

// A signal that was ignored when we started (nohup's SIGHUP, a background job's SIGINT)
// stays ignored.
void install_ending_handler(int sig, void (*handler)(int, siginfo_t*, void*), int flags) {
  if (ignored(sig)) return;
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = SA_SIGINFO | flags;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, &previous[static_cast<std::size_t>(sig)]);
}

void install_crash_stack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0) return;  // one is there
  stack_t stack{};
  stack.ss_sp = crash_stack.data();
  stack.ss_size = crash_stack.size();
  sigaltstack(&stack, nullptr);
}

}  // namespace

void signals_set_crash_hook(void (*hook)()) { crash_hook = hook; }

void signals_install(const SignalHooks& chosen) {
  static bool installed = false;
  if (installed) return;
  installed = true;
  hooks = chosen;
  if (::pipe2(wake_pipe.data(), O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe = {-1, -1};
  std::atexit(restore);
  previous_terminate = std::set_terminate(on_terminate);
  for (const int sig : kEndingSignals) install_ending_handler(sig, on_ending_signal, 0);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install_ending_handler(sig, on_ending_signal, 0);
  install_crash_stack();
  for (const int sig : kCrashSignals) install_ending_handler(sig, on_crash_signal, SA_ONSTACK);
  stop_allowed = !ignored(SIGTSTP);
  if (stop_allowed) install_handler(SIGTSTP, on_stop, 0);
  // No SA_RESTART: a waiting poll returns at once with EINTR, and the repaint happens.
  install_handler(SIGCONT, on_continue, 0);
  install_handler(SIGWINCH, on_window_change, 0);
}

bool signals_take_repaint() {
  if (repaint_pending == 0) return false;
  repaint_pending = 0;
  return true;
}

int signals_wake_fd() { return wake_pipe[0]; }

void signals_drain_wake() {
  if (wake_pipe[0] < 0) return;
  char bytes[64];
  while (::read(wake_pipe[0], bytes, sizeof bytes) > 0) {}
}

void signals_defer_endings(bool defer) { defer_endings = defer ? 1 : 0; }

int signals_take_pending_end() { return pending_end; }

void signals_lend_to(pid_t child) { lent_to = child; }

bool signals_suspend() {
  if (!stop_allowed) return false;
  ::kill(0, SIGTSTP);  // the whole process group, as the terminal's own Ctrl-Z does
  return true;
}

void signals_hold_endings() {
  const sigset_t endings = ending_signals();
  sigprocmask(SIG_BLOCK, &endings, nullptr);
}

void signals_end_now(int sig) {
  restore();
  sigaction(sig, &previous[static_cast<std::size_t>(sig)], nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
  _exit(128 + sig);  // what was there before let the program live: end it anyway
}
