#pragma once
// A program running in a pseudo-terminal of its own: the tests and benchmarks type into it and
// read what it writes, each read stamped with the time it returned. The end-to-end tests put a
// terminal emulator on top (tests/e2e/terminal_session.h); the benchmarks time the bytes.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using PtyClock = std::chrono::steady_clock;

struct PtyOptions {
  std::vector<std::string> argv;  // argv[0] is the program: a path, or a name looked up along PATH
  std::filesystem::path working_dir;
  int rows = 25;
  int columns = 80;
  std::string term = "xterm-256color";
  // Added to (or replacing) the base environment: PATH, HOME (the working folder), TERM,
  // LANG and LC_ALL (C.UTF-8), TZ (UTC), the sanitizer options. Nothing else is inherited, so the
  // calling shell's COLORTERM, NO_COLOR, ESCDELAY, TMUX or serial ports change nothing.
  std::vector<std::pair<std::string, std::string>> env;
  // When set, the program's standard output goes to this file instead of the terminal.
  std::optional<std::filesystem::path> stdout_file;
};

// Where a program started with point_devices_into_folder prints: this file in its folder.
inline std::filesystem::path printer_file(const std::filesystem::path& folder) { return folder / "printer.out"; }
// Serial ports COM1 to COM4 name a path in the working folder where nothing is, and printing
// goes to printer_file(): the program never reaches a device of the machine running it (the
// first serial port is often the kernel's console). Later env entries may replace these.
void point_devices_into_folder(PtyOptions& options);

struct ExitStatus {
  bool exited = false;  // false: killed by a signal
  int code = -1;        // exit code when exited
  int signal = 0;       // signal number otherwise
};

// How reading went: the bytes that came, and when the read that returned the last of them did.
struct ReadResult {
  std::size_t bytes = 0;
  std::optional<PtyClock::time_point> last_byte;
};

struct QuitResult {
  bool exited = false;  // ended by itself after the quit keys
  int exit_code = -1;
  int signal = 0;       // the signal that ended it, 0 when none
  bool killed = false;  // had to be ended by us
};

class PtyProgram {
 public:
  // Starts the program; the time just before the fork is started_at().
  explicit PtyProgram(PtyOptions options);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  PtyClock::time_point started_at() const { return started_at_; }
  // The terminal is gone: every descriptor of the program's side is closed, or hang_up().
  bool hung_up() const { return hung_up_; }

  // Called with each piece of output as it is read, wherever the read happens.
  void on_output(std::function<void(std::string_view)> observer) { observer_ = std::move(observer); }
  // Everything read since the start or the last clear_output().
  const std::string& output() const { return output_; }
  void clear_output() { output_.clear(); }

  // Writes all of it, reading the program's output meanwhile so neither side blocks.
  void send(std::string_view bytes);

  // One wait of at most `wait` for output, and every read it allows (after a hang-up, the
  // wait only passes).
  ReadResult read_ready(std::chrono::microseconds wait);
  // Reads whatever comes within `span`.
  ReadResult read_for(std::chrono::microseconds span);
  // Reads until the output is done(), or `timeout` passed; the time of the read that made
  // it so, or nothing.
  std::optional<PtyClock::time_point> read_until(const std::function<bool(const std::string&)>& done,
                                                 std::chrono::milliseconds timeout);
  // Reads until nothing came for `quiet` (after the first byte, when wait_first), at most
  // `timeout` in all.
  ReadResult read_until_quiet(std::chrono::microseconds quiet, std::chrono::milliseconds timeout,
                              bool wait_first = true);

  void resize(int rows, int columns);  // TIOCSWINSZ; the kernel signals SIGWINCH
  void send_signal(int sig);
  // Closes the terminal's master side, as when a terminal window is closed.
  void hang_up();

  // Collects the exit status if the program has ended, without waiting; true once it has.
  bool reap();
  const std::optional<ExitStatus>& exit_status() const { return status_; }
  // Waits until the program has ended and its output is read to the end.
  std::optional<ExitStatus> wait_exit(std::chrono::milliseconds deadline);
  // The first keys (F10 by default), then the next once the output is quiet (Enter); waits
  // for the program to end, and ends it with SIGTERM, then SIGKILL, when it will not.
  QuitResult quit(std::string_view first = "\x1b[21~", std::string_view then = "\r");

  // Terminal settings of the pseudo-terminal before the program started and now.
  const termios& initial_termios() const { return initial_termios_; }
  termios current_termios() const;

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  bool hung_up_ = false;
  std::optional<ExitStatus> status_;
  PtyClock::time_point started_at_{};
  std::string output_;
  std::function<void(std::string_view)> observer_;
  termios initial_termios_{};
};

// "" for a clean end (exit code 0 after the quit keys), else what went wrong, for a note.
std::string quit_problem(const QuitResult& result);
