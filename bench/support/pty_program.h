#pragma once
// The built telvanto running in a pseudo-terminal of its own, its output read as it comes,
// each read stamped with the time it returned.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using BenchClock = std::chrono::steady_clock;

struct PtyOptions {
  std::filesystem::path folder;     // the program's working folder
  std::vector<std::string> args;    // after the program name
  int rows = 25;
  int columns = 80;
  // Devices of COM1...COM4 (a fake modem's pseudo-terminal); a port left out or empty
  // names a path in the folder where nothing is.
  std::vector<std::string> serial_ports = {};
  // The program to run: the built telvanto when empty (a reference program to compare
  // with otherwise), and variables to add to its environment.
  std::string program = {};
  std::vector<std::string> env = {};  // NAME=value
};

// Where the program's printing goes: this file in its folder.
inline std::filesystem::path printer_file(const std::filesystem::path& folder) { return folder / "printer.out"; }

// How reading went: the bytes that came, and when the read that returned the last of them did.
struct ReadResult {
  std::size_t bytes = 0;
  std::optional<BenchClock::time_point> last_byte;
};

struct QuitResult {
  bool exited = false;   // ended by itself after F10 and Enter
  int exit_code = -1;
  int signal = 0;        // the signal that ended it, 0 when none
  bool killed = false;   // had to be ended by us
};

class PtyProgram {
 public:
  // Forks telvanto in an 80x25 (by default) pseudo-terminal with TERM=xterm-256color and a
  // UTF-8 locale; the time just before the fork is started_at().
  explicit PtyProgram(const PtyOptions& options);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  BenchClock::time_point started_at() const { return started_at_; }
  bool hung_up() const { return hung_up_; }

  // Everything read since the last clear_output().
  const std::string& output() const { return output_; }
  void clear_output() { output_.clear(); }

  void send(std::string_view bytes);

  // Reads whatever comes within `span`.
  ReadResult read_for(std::chrono::microseconds span);
  // Reads until the output is done(), or `timeout` passed; the time of the read that made
  // it so, or nothing.
  std::optional<BenchClock::time_point> read_until(const std::function<bool(const std::string&)>& done,
                                                   std::chrono::milliseconds timeout);
  // Reads until nothing came for `quiet` (after the first byte, when wait_first), at most
  // `timeout` in all.
  ReadResult read_until_quiet(std::chrono::microseconds quiet, std::chrono::milliseconds timeout,
                              bool wait_first = true);

  // F10, then Enter once the menu is shown (or the keys given); waits for the program to
  // end, killing it when it will not.
  QuitResult quit(std::string_view first = "\x1b[21~", std::string_view then = "\r");

 private:
  // One poll and the reads it allows; false when nothing came.
  bool read_once(std::chrono::microseconds wait, ReadResult& result);
  bool reap(std::chrono::milliseconds within, QuitResult& result);

  int master_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  bool hung_up_ = false;
  BenchClock::time_point started_at_{};
  std::string output_;
};

// "" for a clean end (exit code 0 after F10 and Enter), else what went wrong, for a note.
std::string quit_problem(const QuitResult& result);

// The function-key bar that ends the first frame.
inline constexpr std::string_view kKeyBarMark = " F1=Hlp";

// Waits until the program has drawn its first frame (the key bar is out); says on stderr
// why not when it did not start or showed nothing within 5 s.
bool wait_for_first_frame(PtyProgram& program);
