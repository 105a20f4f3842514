#pragma once
// A program running in a pseudo-terminal (tests/support/pty_program.h), its output fed to a
// libvterm screen that the tests read back: text, PC colours, cursor, alternate screen,
// private modes. Rows and columns are 1-based, as on the PC screen.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "tests/support/pty_program.h"

struct VTerm;
struct VTermScreen;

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
  explicit TerminalSession(PtyOptions options);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool started() const { return program_.started(); }
  pid_t pid() const { return program_.pid(); }

  // Screen queries (of what has been read so far; call pump() or a wait first).
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  CellInfo cell(int row, int column) const;
  std::string row_text(int row) const;                     // UTF-8, every column, trailing blanks kept
  std::string text(int row, int column, int count) const;  // UTF-8 of `count` cells
  std::string row_cp437(int row) const;                    // one CP437 byte per column; '?' where CP437 has none
  std::string screen_text() const;                         // all rows, '\n' after each
  std::string screen_dump() const;                         // screen_text with row numbers, for failure messages
  bool contains(std::string_view utf8) const;
  int fg(int row, int column) const { return cell(row, column).fg; }
  int bg(int row, int column) const { return cell(row, column).bg; }
  bool blink(int row, int column) const { return cell(row, column).blink; }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_row() const;
  int cursor_column() const;
  bool alt_screen() const { return alt_screen_; }

  // Raw output and the private modes (CSI ? n h / l) the program left set at the end.
  const std::string& raw_output() const { return program_.output(); }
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
  bool wait_for(const std::function<bool()>& condition, std::chrono::milliseconds deadline = kDefaultDeadline);
  bool wait_for_text(std::string_view utf8, std::chrono::milliseconds deadline = kDefaultDeadline);
  bool wait_for_text_gone(std::string_view utf8, std::chrono::milliseconds deadline = kDefaultDeadline);
  // Waits until the program has ended and its output is read to the end.
  std::optional<ExitStatus> wait_exit(std::chrono::milliseconds deadline = kDefaultDeadline);
  bool exited() const { return program_.exit_status().has_value(); }

  // Terminal settings of the pseudo-terminal before the program started and now.
  const termios& initial_termios() const { return program_.initial_termios(); }
  termios current_termios() const { return program_.current_termios(); }

 private:
  friend struct SessionCallbacks;
  void feed(std::string_view bytes);

  int rows_;
  int columns_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursor_visible_ = true;
  bool alt_screen_ = false;
  std::string replies_;  // the emulator's answers to queries, sent once a read is fed
  PtyProgram program_;
};

// Compares the settings a full-screen program changes and must give back.
bool same_line_discipline(const termios& a, const termios& b);
std::string describe_termios(const termios& t);
