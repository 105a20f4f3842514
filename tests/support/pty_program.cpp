/*
 * Runs a program on a new pseudo-terminal and drives it from the master side until its exit status
 * is collected. read_ready is the one place that reads: it appends to output_, calls the observer
 * and sets hung_up_, and send, the timed reads and wait_exit are loops around it. The end of the
 * terminal (hung_up_) and the end of the process (status_) are tracked apart, as either can come
 * first. Once status_ is set the pid is not signalled again, since the system may have given it to
 * another process.
 */
#include "tests/support/pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Keeps one entry per name, so of two calls for a name the later wins. The "=" in the prefix keeps
// TERM from matching an entry such as TERMINFO=x.
void put_env(std::vector<std::string>& env, const std::string& name, const std::string& value) {
  const std::string prefix = name + "=";
  for (auto& entry : env) {
    if (entry.starts_with(prefix)) {
      entry = prefix + value;
      return;
    }
  }
  env.push_back(prefix + value);
}

std::vector<std::string> build_environment(const PtyOptions& options) {
  std::vector<std::string> env;
  const char* path = std::getenv("PATH");
  put_env(env, "PATH", path ? path : "/usr/local/bin:/usr/bin:/bin");
  put_env(env, "HOME", options.working_dir.string());
  if (!options.term.empty()) put_env(env, "TERM", options.term);
  put_env(env, "LANG", "C.UTF-8");
  put_env(env, "LC_ALL", "C.UTF-8");
  // A zone of no country: the machine's own would give the programs a home region.
  put_env(env, "TZ", "UTC");
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) put_env(env, name, value);
  }
  // Last, so that the caller's pairs replace the ones above.
  for (const auto& [name, value] : options.env) put_env(env, name, value);
  return env;
}

// The pointers lead into the strings themselves: the vector must outlive them and stay unchanged.
// exec finds the end of the list by the null.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void exec_child(int slave, int stdout_fd, const char* dir, char** argv, char** envp) {
  // login_tty puts the slave on descriptors 0 to 2 and makes it the controlling terminal, so a
  // separate standard output can be set only afterwards.
  if (login_tty(slave) != 0) _exit(126);
  if (stdout_fd >= 0) dup2(stdout_fd, STDOUT_FILENO);
  if (chdir(dir) != 0) _exit(126);
  // Blocked and ignored signals survive exec; without this the program would start with those of
  // the test runner.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  execvpe(argv[0], argv, envp);
  // Reached only when exec failed. The parent sees 127, or 126 for a failed set-up, as an ordinary
  // exit code, and started() is true all the same.
  _exit(127);
}

}  // namespace

void point_devices_into_folder(PtyOptions& options) {
  for (const char* port : {"TELVANTO_COM1", "TELVANTO_COM2", "TELVANTO_COM3", "TELVANTO_COM4"}) {
    options.env.emplace_back(port, (options.working_dir / "no-modem").string());
  }
  options.env.emplace_back("TELVANTO_PRINTER", printer_file(options.working_dir).string());
}

PtyProgram::PtyProgram(PtyOptions options) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  int slave = -1;
  // On this return pid_ stays -1: started() is false, and send_signal, reap and quit do nothing.
  if (options.argv.empty() || openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
  // If the program inherited the master, closing ours would not hang up its terminal.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  tcgetattr(slave, &initial_termios_);

  int stdout_fd = -1;
  if (options.stdout_file) {
    stdout_fd = open(options.stdout_file->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }
  auto env = build_environment(options);
  auto envp = pointers_to(env);
  auto argv = pointers_to(options.argv);
  const std::string dir = options.working_dir.empty() ? "." : options.working_dir.string();

  started_at_ = PtyClock::now();
  pid_ = fork();
  if (pid_ == 0) exec_child(slave, stdout_fd, dir.c_str(), argv.data(), envp.data());
  // An open slave here would keep the terminal alive after the program's end: read would never
  // report the hang-up and wait_exit would run to its deadline.
  close(slave);
  if (stdout_fd >= 0) close(stdout_fd);
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyProgram::~PtyProgram() {
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) close(master_);
}

// A write may take a part only: when 4 of 10 bytes go, the next turn offers the other 6.
void PtyProgram::send(std::string_view bytes) {
  while (!bytes.empty() && master_ >= 0 && !hung_up_) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      read_ready(5ms);  // the program may be waiting for us to read
    } else {
      return;
    }
  }
}

ReadResult PtyProgram::read_ready(std::chrono::microseconds wait) {
  ReadResult result;
  if (master_ < 0 || hung_up_) {
    // Callers loop on the clock; returning at once here would make them spin.
    if (wait > 0us) std::this_thread::sleep_for(wait);
    return result;
  }
  pollfd fd{master_, POLLIN, 0};
  // ppoll for waits finer than a millisecond.
  const timespec timeout{static_cast<time_t>(wait.count() / 1000000), static_cast<long>(wait.count() % 1000000) * 1000};
  if (ppoll(&fd, 1, &timeout, nullptr) <= 0) return result;
  std::array<char, 65536> buffer;
  // Reads on until EAGAIN, which needs the non-blocking master; last_byte is thus the time of the
  // last read that brought something.
  for (;;) {
    const ssize_t n = read(master_, buffer.data(), buffer.size());
    if (n > 0) {
      result.last_byte = PtyClock::now();
      result.bytes += static_cast<std::size_t>(n);
      output_.append(buffer.data(), static_cast<std::size_t>(n));
      if (observer_) observer_(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EIO: every descriptor of the program's side is closed (it ended).
    if (n == 0 || (n < 0 && errno != EAGAIN)) hung_up_ = true;
    return result;
  }
}

ReadResult PtyProgram::read_for(std::chrono::microseconds span) {
  ReadResult result;
  const auto end = PtyClock::now() + span;
  for (auto now = PtyClock::now(); now < end; now = PtyClock::now()) {
    const ReadResult got = read_ready(std::chrono::duration_cast<std::chrono::microseconds>(end - now));
    result.bytes += got.bytes;
    if (got.last_byte) result.last_byte = got.last_byte;
  }
  return result;
}

// The predicate sees the whole of output_, so text from before the call can satisfy it; then the
// time returned is now. Call clear_output() first to wait for new text.
std::optional<PtyClock::time_point> PtyProgram::read_until(const std::function<bool(const std::string&)>& done,
                                                           std::chrono::milliseconds timeout) {
  if (done(output_)) return PtyClock::now();
  const auto end = PtyClock::now() + timeout;
  for (auto now = PtyClock::now(); now < end && !hung_up_; now = PtyClock::now()) {
    const ReadResult got = read_ready(std::chrono::duration_cast<std::chrono::microseconds>(end - now));
    // Tested before the loop looks at hung_up_, so the last output of an ending program still
    // counts.
    if (got.bytes > 0 && done(output_)) return got.last_byte;
  }
  return std::nullopt;
}

ReadResult PtyProgram::read_until_quiet(std::chrono::microseconds quiet, std::chrono::milliseconds timeout,
                                        bool wait_first) {
  ReadResult result;
  const auto end = PtyClock::now() + timeout;
  auto quiet_end = PtyClock::now() + quiet;
  for (auto now = PtyClock::now(); now < end && !hung_up_; now = PtyClock::now()) {
    // With quiet = 50 ms and output at 0 and 30 ms the loop ends at 80 ms. While wait_first holds
    // and nothing has come, only the timeout limits the wait.
    if ((result.bytes > 0 || !wait_first) && now >= quiet_end) break;
    const auto limit = result.bytes > 0 || !wait_first ? std::min(end, quiet_end) : end;
    const ReadResult got = read_ready(std::chrono::duration_cast<std::chrono::microseconds>(limit - now));
    if (got.bytes == 0) continue;
    result.bytes += got.bytes;
    result.last_byte = got.last_byte;
    quiet_end = *got.last_byte + quiet;
  }
  return result;
}

void PtyProgram::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtyProgram::send_signal(int sig) {
  if (pid_ > 0 && !status_) kill(pid_, sig);
}

void PtyProgram::hang_up() {
  if (master_ >= 0) close(master_);
  master_ = -1;
  hung_up_ = true;
}

bool PtyProgram::reap() {
  // waitpid gives a status once only, so it is kept and later calls answer from status_.
  if (pid_ <= 0 || status_) return status_.has_value();
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  ExitStatus s;
  s.exited = WIFEXITED(status);
  s.code = s.exited ? WEXITSTATUS(status) : -1;
  s.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  status_ = s;
  return true;
}

std::optional<ExitStatus> PtyProgram::wait_exit(std::chrono::milliseconds deadline) {
  const auto end = PtyClock::now() + deadline;
  // Both are needed: a program can have ended with output still unread, or have closed its
  // terminal and still run. At the deadline status_ is returned as it stands.
  while (!(status_ && hung_up_) && PtyClock::now() < end) {
    read_ready(hung_up_ ? 5ms : 20ms);
    reap();
  }
  return status_;
}

QuitResult PtyProgram::quit(std::string_view first, std::string_view then) {
  QuitResult result;
  if (pid_ <= 0 || status_) return result;
  send(first);
  read_until_quiet(50ms, 2000ms);
  send(then);
  std::optional<ExitStatus> status = wait_exit(5000ms);
  if (!status) {
    result.killed = true;
    send_signal(SIGTERM);
    status = wait_exit(1000ms);
    if (!status) {
      send_signal(SIGKILL);
      status = wait_exit(5000ms);
    }
  }
  if (status) {
    // A program that answers SIGTERM with exit(0) gives killed = true, exited = false and
    // exit_code 0, so it does not pass as having quit by itself.
    result.exited = !result.killed;
    if (status->exited) result.exit_code = status->code;
    result.signal = status->signal;
  }
  return result;
}

termios PtyProgram::current_termios() const {
  termios t{};
  tcgetattr(master_, &t);
  return t;
}

std::string quit_problem(const QuitResult& result) {
  if (result.exited && result.exit_code == 0) return "";
  if (result.killed) return "the program did not end when told to quit; it was killed";
  if (result.signal != 0) return "the program ended by signal " + std::to_string(result.signal);
  return "the program ended with exit code " + std::to_string(result.exit_code);
}
