/*
 * Runs a program in a pseudo-terminal under a controlled environment, feeds it keys and collects
 * its output with the time of each read. The constructor forks it, and the parent keeps the
 * non-blocking master side. The reading methods all go through read_once, which appends to output_
 * and notes when the program has hung up; they differ only in when they stop. quit ends the
 * program in growing steps, and the destructor kills and reaps one that is still running.
 */
#include "bench/support/pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace {

using namespace std::chrono_literals;

// Variables that would change what the program draws or how it waits, or which device it
// talks to; the benchmarks run every program the same way whatever the calling shell has set.
constexpr std::array<std::string_view, 14> kDroppedVariables = {
    "TERM=",          "COLORTERM=",     "NO_COLOR=",      "ESCDELAY=",      "TMUX=",
    "STY=",           "LANG=",          "LC_ALL=",        "LC_CTYPE=",      "TELVANTO_COM1=",
    "TELVANTO_COM2=", "TELVANTO_COM3=", "TELVANTO_COM4=", "TELVANTO_PRINTER=",
};
constexpr std::array<std::string_view, 4> kSerialPorts = {"TELVANTO_COM1", "TELVANTO_COM2", "TELVANTO_COM3",
                                                          "TELVANTO_COM4"};

// The names include their '=', so only whole names match: "LANG=" does not drop LANGUAGE.
bool dropped(std::string_view entry) {
  for (const std::string_view name : kDroppedVariables)
    if (entry.starts_with(name)) return true;
  return false;
}

// Inherited copies of the variables set here were filtered out first, so they do not stand in the
// list twice beside the new values.
std::vector<std::string> child_environment(const PtyOptions& options) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (!dropped(*entry)) env.emplace_back(*entry);
  // Never the machine's own serial ports (the first is often the kernel console): each
  // port names the benchmark's fake modem or a path in the folder where nothing is.
  for (std::size_t i = 0; i < kSerialPorts.size(); ++i) {
    const std::string device = i < options.serial_ports.size() && !options.serial_ports[i].empty()
                                   ? options.serial_ports[i]
                                   : (options.folder / "no-modem").string();
    env.push_back(std::string(kSerialPorts[i]) + "=" + device);
  }
  // Printing goes to a file in the folder, never to the machine's print queue.
  env.push_back("TELVANTO_PRINTER=" + printer_file(options.folder).string());
  env.insert(env.end(), options.env.begin(), options.env.end());
  env.emplace_back("TERM=xterm-256color");
  env.emplace_back("LANG=C.UTF-8");
  env.emplace_back("LC_ALL=C.UTF-8");
  return env;
}

// The pointers lead into `strings`, which must outlive them and stay unchanged. execve needs the
// closing null pointer to find the end of the list.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Between fork and exec: only async-signal-safe calls.
[[noreturn]] void exec_child(const char* folder, char** argv, char** envp) {
  // _exit leaves out the exit handlers and the stdio buffers copied from the parent. Code 126
  // means the folder could not be entered, 127 that the program could not be run. execve does not
  // search PATH, and a relative program path is resolved from the new folder.
  if (chdir(folder) != 0) _exit(126);
  execve(argv[0], argv, envp);
  _exit(127);
}

}  // namespace

PtyProgram::PtyProgram(const PtyOptions& options) {
  std::vector<std::string> args{options.program.empty() ? std::string(TELVANTO_BINARY) : options.program};
  args.insert(args.end(), options.args.begin(), options.args.end());
  // Everything the child needs is built before the fork, since allocating memory between fork and
  // exec is not async-signal-safe.
  std::vector<std::string> env = child_environment(options);
  std::vector<char*> argv = pointers_to(args);
  std::vector<char*> envp = pointers_to(env);
  const std::string folder = options.folder.string();

  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  started_at_ = BenchClock::now();
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ == 0) exec_child(folder.c_str(), argv.data(), envp.data());
  // pid_ stays negative after a failed fork, which is what started() reports.
  if (pid_ < 0) return;
  // Keeps programs started later from inheriting this master side, which would hold the terminal
  // open after it is closed here.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Non-blocking, so that read_once can read until nothing is left and send can wait in poll when
  // the terminal is full.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyProgram::~PtyProgram() {
  // Once reaped, the pid may belong to another process, so it must not be signalled again.
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) close(master_);
}

// A write may take only part of the bytes, so the rest is sent in further rounds. A full terminal
// is waited for in steps of 100 ms, an interrupted write is repeated, and any other error drops
// what is left.
void PtyProgram::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pollfd fd{master_, POLLOUT, 0};
      poll(&fd, 1, 100);
    } else if (n < 0 && errno != EINTR) {
      return;
    }
  }
}

bool PtyProgram::read_once(std::chrono::microseconds wait, ReadResult& result) {
  if (hung_up_) {
    // Sleeping out the wait keeps callers such as read_for from spinning until their time is up,
    // as a poll on a hung-up terminal returns at once.
    if (wait > 0us) std::this_thread::sleep_for(wait);
    return false;
  }
  pollfd fd{master_, POLLIN, 0};
  // ppoll for waits finer than a millisecond.
  const timespec timeout{static_cast<time_t>(wait.count() / 1000000), static_cast<long>(wait.count() % 1000000) * 1000};
  if (ppoll(&fd, 1, &timeout, nullptr) <= 0) return false;
  bool got = false;
  std::array<char, 65536> buffer;
  // Reads until the terminal is empty, so a burst larger than the buffer is taken in one call.
  // `result` is added to and not reset, which lets callers total several calls; last_byte ends up
  // as the time of the latest read.
  for (;;) {
    const ssize_t n = read(master_, buffer.data(), buffer.size());
    if (n > 0) {
      result.last_byte = BenchClock::now();
      result.bytes += static_cast<std::size_t>(n);
      output_.append(buffer.data(), static_cast<std::size_t>(n));
      got = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EIO: the program closed its side of the terminal (it ended).
    if (n == 0 || (n < 0 && errno != EAGAIN)) hung_up_ = true;
    return got;
  }
}

ReadResult PtyProgram::read_for(std::chrono::microseconds span) {
  ReadResult result;
  const auto end = BenchClock::now() + span;
  for (auto now = BenchClock::now(); now < end; now = BenchClock::now())
    read_once(std::chrono::duration_cast<std::chrono::microseconds>(end - now), result);
  return result;
}

std::optional<BenchClock::time_point> PtyProgram::read_until(const std::function<bool(const std::string&)>& done,
                                                             std::chrono::milliseconds timeout) {
  // The output may already satisfy the condition from an earlier read; the time returned is then
  // that of this call.
  if (done(output_)) return BenchClock::now();
  const auto end = BenchClock::now() + timeout;
  for (auto now = BenchClock::now(); now < end && !hung_up_; now = BenchClock::now()) {
    ReadResult result;
    // The condition is tested only after new bytes came, and on the whole of output_, so a mark
    // split over two reads is still found.
    if (read_once(std::chrono::duration_cast<std::chrono::microseconds>(end - now), result) && done(output_))
      return result.last_byte;
  }
  return std::nullopt;
}

ReadResult PtyProgram::read_until_quiet(std::chrono::microseconds quiet, std::chrono::milliseconds timeout,
                                        bool wait_first) {
  ReadResult result;
  const auto end = BenchClock::now() + timeout;
  auto quiet_end = BenchClock::now() + quiet;
  for (auto now = BenchClock::now(); now < end && !hung_up_; now = BenchClock::now()) {
    if ((result.bytes > 0 || !wait_first) && now >= quiet_end) break;
    // Before the first byte, with wait_first, only the timeout limits the wait; afterwards the end
    // of the quiet span does too. With 10 ms of quiet and a last byte at 4 ms, the method returns
    // at about 14 ms.
    const auto limit = result.bytes > 0 || !wait_first ? std::min(end, quiet_end) : end;
    if (read_once(std::chrono::duration_cast<std::chrono::microseconds>(limit - now), result))
      quiet_end = *result.last_byte + quiet;
  }
  return result;
}

// Checks for the end of the program without blocking and reads output between checks. A program
// ended by a signal leaves exit_code at -1 and sets `signal` instead. False means that time ran
// out or waitpid failed.
bool PtyProgram::reap(std::chrono::milliseconds within, QuitResult& result) {
  const auto end = BenchClock::now() + within;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
      return true;
    }
    if (done < 0 || BenchClock::now() >= end) return false;
    read_for(10ms);  // keep draining, so a last write of the program never blocks
  }
}

QuitResult PtyProgram::quit(std::string_view first, std::string_view then) {
  QuitResult result;
  if (pid_ <= 0 || reaped_) return result;
  send(first);
  // Lets the answer to the first key settle, so the second one reaches the menu it opened.
  read_until_quiet(50ms, 2000ms);
  send(then);
  result.exited = reap(5000ms, result);
  if (result.exited) return result;
  // Set before the signals go out, so the result shows that the end was forced even if the program
  // handles SIGTERM and exits with a code. SIGKILL follows only after a further second.
  result.killed = true;
  kill(pid_, SIGTERM);
  if (!reap(1000ms, result)) {
    kill(pid_, SIGKILL);
    reap(5000ms, result);
  }
  return result;
}

std::string quit_problem(const QuitResult& result) {
  if (result.exited && result.exit_code == 0) return "";
  // Tested before the signal, because a program killed by quit usually has one recorded as well.
  if (result.killed) return "the program did not end when told to quit; it was killed";
  if (result.signal != 0) return "the program ended by signal " + std::to_string(result.signal);
  return "the program ended with exit code " + std::to_string(result.exit_code);
}

bool wait_for_first_frame(PtyProgram& program) {
  const auto has_key_bar = [](const std::string& out) { return out.find(kKeyBarMark) != std::string::npos; };
  // started() comes first, as there is no terminal to read from when the fork failed.
  if (program.started() && program.read_until(has_key_bar, std::chrono::milliseconds(5000))) return true;
  std::fprintf(stderr, "telvanto showed no first frame within 5 s\n");
  return false;
}
