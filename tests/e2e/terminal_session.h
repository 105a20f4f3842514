#pragma once
// A program running in a pseudo-terminal, its output fed to a libvterm screen that
// the tests read back: text, PC colours, cursor, alternate screen, private modes.
// Rows and columns are 1-based, as on the PC screen.
#include <termios.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

struct SessionOptions {
  std::vector<std::string> argv;  // argv[0] is the path of the program
  std::filesystem::path working_dir;
  int rows = 25;
  int columns = 80;
  std::string term = "xterm-256color";
  // Added to (or replacing) the base environment: PATH, HOME, TERM, LANG and LC_ALL
  // (C.UTF-8), the sanitizer options. COLORTERM and NO_COLOR are never inherited.
  std::vector<std::pair<std::string, std::string>> env;
  // When set, the program's standard output goes to this file instead of the terminal.
  std::optional<std::filesystem::path> stdout_file;
};

struct ExitStatus {
  bool exited = false;  // false: killed by a signal
  int code = -1;        // exit code when exited
  int signal = 0;       // signal number otherwise
};

// PC colour numbers of a cell; the two sentinels mark colours that no PC colour stands for.
inline constexpr int kDefaultColor = -1;  // the terminal's default (SGR 39 / 49)
inline constexpr int kOtherColor = -2;    // a 256-colour index above 15, or a foreign RGB value

struct CellInfo {
  char32_t ch = U' ';
  int fg = kDefaultColor;
  int bg = kDefaultColor;
  bool blink = false;
  bool bold = false;
  bool reverse = false;
};

inline constexpr std::chrono::milliseconds kDefaultDeadline{10000};

class TerminalSession {
 public:
  explicit TerminalSession(SessionOptions options);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Screen queries (of what has been read so far; call pump() or a wait first).
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  CellInfo cell(int row, int column) const;
  std::string row_text(int row) const;    // UTF-8, every column, trailing blanks kept
  std::string text(int row, int column, int count) const;  // UTF-8 of `count` cells
  std::string row_cp437(int row) const;   // one CP437 byte per column; '?' where CP437 has none
  std::string screen_text() const;        // all rows, '\n' after each
  std::string screen_dump() const;        // screen_text with row numbers, for failure messages
  bool contains(std::string_view utf8) const;
  int fg(int row, int column) const { return cell(row, column).fg; }
  int bg(int row, int column) const { return cell(row, column).bg; }
  bool blink(int row, int column) const { return cell(row, column).blink; }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_row() const;
  int cursor_column() const;
  bool alt_screen() const { return alt_screen_; }

  // Raw output and the private modes (CSI ? n h / l) the program left set at the end.
  const std::string& raw_output() const { return raw_; }
  bool private_mode_set(int mode) const;
  bool private_mode_ever_set(int mode) const;
  bool mouse_reporting_on() const;  // any of 9, 1000, 1002, 1003, 1005, 1006, 1015 still set
  bool mouse_reporting_was_enabled() const;

  // Actions.
  void send(std::string_view bytes);
  void resize(int rows, int columns);  // TIOCSWINSZ; the kernel signals SIGWINCH
  void send_signal(int sig);
  // Closes the terminal's master side, as when a terminal window is closed.
  void hang_up();

  // Reads what the program wrote for up to timeout (0: only what is ready now).
  void pump(std::chrono::milliseconds timeout = std::chrono::milliseconds{0});
  bool wait_for(const std::function<bool()>& condition,
                std::chrono::milliseconds deadline = kDefaultDeadline);
  bool wait_for_text(std::string_view utf8, std::chrono::milliseconds deadline = kDefaultDeadline);
  bool wait_for_text_gone(std::string_view utf8, std::chrono::milliseconds deadline = kDefaultDeadline);
  // Waits until the program has ended and its output is read to the end.
  std::optional<ExitStatus> wait_exit(std::chrono::milliseconds deadline = kDefaultDeadline);
  bool exited() const { return status_.has_value(); }

  // Terminal settings of the pseudo-terminal before the program started and now.
  const termios& initial_termios() const { return initial_termios_; }
  termios current_termios() const;

 private:
  friend struct SessionCallbacks;
  void feed(const char* bytes, std::size_t length);
  void reap(bool block);

  int rows_;
  int columns_;
  int master_ = -1;
  pid_t pid_ = -1;
  bool hung_up_ = false;
  std::optional<ExitStatus> status_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursor_visible_ = true;
  bool alt_screen_ = false;
  std::string raw_;
  std::string replies_;  // the emulator's answers to queries, sent once a read is fed
  termios initial_termios_{};
};

// Compares the settings a full-screen program changes and must give back.
bool same_line_discipline(const termios& a, const termios& b);
std::string describe_termios(const termios& t);
