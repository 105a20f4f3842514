// The real terminal under the platform: raw input, the alternate screen, mouse reporting,
// and frames written as the difference from what it shows.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

#include "platform/host/input_watch.h"
#include "platform/signals/signals.h"
#include "platform/terminal/input_read.h"
#include "platform/terminal/render.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_caps.h"

namespace {

// Taking the terminal: alternate screen, autowrap off (so column 80 never scrolls), cursor
// hidden until the first frame places it, bracketed paste (2004) so that pasted text is
// told from typed keys.
constexpr std::string_view kTakeSequence = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[?2004h";
// Mouse reporting: buttons (1000), motion with a button (1002) and without (1003), SGR form
// (1006); focus reports (1004), since a release made outside the window is never reported.
constexpr std::string_view kMouseOnSequence = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h\x1b[?1004h";
// Giving it back: bracketed paste and mouse off, autowrap on, cursor shape and visibility,
// colours, main screen.
constexpr std::string_view kReleaseSequence =
    "\x1b[?2004l\x1b[?1004l\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l\x1b[?7h\x1b[0 "
    "q\x1b[?25h\x1b[0m\x1b(B\x1b[?1049l";
// Where the terminal has no alternate screen (the Linux console, the old DEC terminals),
// leaving clears it instead, as the PC did, so no stale directory stays under the prompt.
constexpr std::string_view kClearSequence = "\x1b[0m\x1b[H\x1b[2J";
constexpr int kOutput = STDOUT_FILENO;
// A terminal that takes xterm's size request (CSI 8 ; rows ; columns t) resizes within a
// few milliseconds; one that ignores it never answers. A size reached this soon after the
// request is its answer, and the old size is given back at the end.
constexpr int kSizeAnswerWaitMs = 100;
constexpr std::uint64_t kSizeAnswerWindowMs = 1000;

struct Terminal {
  int input = -1;             // where keys come from: standard input, or /dev/tty
  bool input_opened = false;  // we opened it, so we close it
  bool has_termios = false;
  termios saved{};  // as it was when taken
  termios raw{};
  bool mouse = false;
  TerminalCaps caps;
  bool caps_known = false;
  int rows = kScreenRows;
  int columns = kScreenColumns;
  Frame last{};  // the last frame presented, for the difference and for repaints
  bool has_last = false;
  bool shows_last = false;          // the terminal shows `last` (else the next frame is a full repaint)
  bool shows_notice = false;        // the terminal shows the too-small notice instead
  std::uint64_t size_asked_ms = 0;  // when the full size was asked for; 0: never
};

// A size request and the one that gives the old size back, ready for the signal handlers.
struct SizeSequence {
  std::array<char, 32> bytes{};
  std::size_t length = 0;
};

Terminal terminal;
// Read by the signal handlers: the program holds the terminal (between take and release),
// and the terminal is in our modes right now (not while stopped).
volatile std::sig_atomic_t taken = 0;
volatile std::sig_atomic_t applied = 0;
volatile std::sig_atomic_t clear_on_release = 0;
volatile std::sig_atomic_t size_granted = 0;  // the terminal took the size request
SizeSequence size_request;
SizeSequence size_restore;
// Unread input is dropped on release (mouse reports on their way would reach the shell),
// but not when the terminal is lent to a child program, which reads it next.
volatile std::sig_atomic_t keep_input = 0;

const TerminalCaps& caps() {
  if (!terminal.caps_known) {
    terminal.caps = terminal_caps_from_environment();
    terminal.caps_known = true;
  }
  return terminal.caps;
}

// ---- Async-signal-safe parts: used by the signal handlers too.

void write_to_terminal(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written > 0) {
      data += written;
      size -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd, POLLOUT, 0};
      if (::poll(&ready, 1, 1000) == 0) return;  // the terminal takes nothing: give up the rest
    } else {
      return;  // the terminal is gone
    }
  }
}

void write_to_terminal(int fd, std::string_view text) { write_to_terminal(fd, text.data(), text.size()); }

// Raw mode: no echo, no line editing, no signals from keys (Ctrl-C arrives as byte 3, as on
// DOS), no flow control, no output processing; reads return at once with what is there.
termios raw_mode(termios mode) {
  mode.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  mode.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  mode.c_cflag |= CS8;
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  return mode;
}

void apply_modes() {
  if (terminal.has_termios) tcsetattr(terminal.input, TCSADRAIN, &terminal.raw);
  write_to_terminal(kOutput, kTakeSequence);
  if (terminal.mouse) write_to_terminal(kOutput, kMouseOnSequence);
  if (size_granted != 0) write_to_terminal(kOutput, size_request.bytes.data(), size_request.length);
  applied = 1;
}

void restore_modes() {
  if (applied == 0) return;
  applied = 0;
  if (clear_on_release != 0) write_to_terminal(kOutput, kClearSequence);
  write_to_terminal(kOutput, kReleaseSequence);
  if (size_granted != 0) write_to_terminal(kOutput, size_restore.bytes.data(), size_restore.length);
  if (terminal.has_termios && keep_input != 0) {
    tcsetattr(terminal.input, TCSADRAIN, &terminal.saved);
  } else if (terminal.has_termios) {
    tcsetattr(terminal.input, TCSAFLUSH, &terminal.saved);
    tcflush(terminal.input, TCIFLUSH);  // mouse reports still on their way
  }
}

// Continued after a stop: the shell may have changed the settings meanwhile; those are the
// ones to give back at the end.
void resume_modes() {
  if (taken == 0 || applied != 0) return;
  if (terminal.has_termios && tcgetattr(terminal.input, &terminal.saved) == 0) terminal.raw = raw_mode(terminal.saved);
  apply_modes();
}

// ---- Size and frames

void read_size() {
  winsize size{};
  if (ioctl(kOutput, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
    if (terminal.input < 0 || ioctl(terminal.input, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
      size.ws_row = kScreenRows;
      size.ws_col = kScreenColumns;
    }
  }
  terminal.rows = size.ws_row;
  terminal.columns = size.ws_col;
  terminal.caps.columns = terminal.columns;
}

bool too_small() { return terminal.rows < kScreenRows || terminal.columns < kScreenColumns; }

std::uint64_t monotonic_ms();

SizeSequence size_sequence(int rows, int columns) {
  SizeSequence seq;
  const std::string text = "\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t";
  seq.length = std::min(text.size(), seq.bytes.size());
  text.copy(seq.bytes.data(), seq.length);
  return seq;
}

// The size came after the request, soon enough to be its answer.
void note_size_answer() {
  if (size_granted != 0 || terminal.size_asked_ms == 0 || too_small()) return;
  if (monotonic_ms() - terminal.size_asked_ms > kSizeAnswerWindowMs) return;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  size_granted = 1;
}

// Asks a terminal that is too small for the size the screen needs, keeping what is wider
// or taller, and waits briefly for it to take it.
void ask_for_full_size() {
  if (!too_small() || terminal.size_asked_ms != 0) return;
  size_restore = size_sequence(terminal.rows, terminal.columns);
  size_request = size_sequence(std::max(terminal.rows, kScreenRows), std::max(terminal.columns, kScreenColumns));
  terminal.size_asked_ms = monotonic_ms();
  write_to_terminal(kOutput, size_request.bytes.data(), size_request.length);
  for (int waited = 0; waited < kSizeAnswerWaitMs && too_small(); waited += 5) {
    const timespec pause{0, 5'000'000};
    nanosleep(&pause, nullptr);
    read_size();
  }
  note_size_answer();
}

// Never a garbled screen: one line saying what is needed, until the terminal is big enough.
std::string too_small_notice() {
  return "\x1b[?25l\x1b[0m\x1b[H\x1b[2JThe terminal must be at least 80x25; it is " + std::to_string(terminal.columns) +
         "x" + std::to_string(terminal.rows) + ".\r\nMake the window larger to go on.";
}

void show(const Frame& frame) {
  std::string out;
  if (too_small()) {
    if (!terminal.shows_notice) out = too_small_notice();
    terminal.shows_notice = true;
    terminal.shows_last = false;
  } else {
    render_frame(terminal.shows_last ? &terminal.last : nullptr, frame, terminal.caps, out);
    terminal.shows_notice = false;
    terminal.shows_last = true;
  }
  terminal.last = frame;
  terminal.has_last = true;
  write_to_terminal(kOutput, out);
}

// After SIGWINCH or SIGCONT the size may be new and the screen is unknown: the next frame
// is painted whole.
bool forget_screen_if_signalled() {
  if (!signals_take_repaint() || taken == 0) return false;
  read_size();
  note_size_answer();
  terminal.shows_last = false;
  terminal.shows_notice = false;
  return true;
}

bool repaint_if_signalled() {
  if (!forget_screen_if_signalled()) return false;
  if (terminal.has_last) show(terminal.last);
  return true;
}

// ---- Input

int open_input() {
  if (isatty(STDIN_FILENO)) return STDIN_FILENO;
  terminal.input_opened = true;
  return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

// ---- The Host functions

bool can_show(int mode) {
  if (mode != 2 && mode != 3) return false;
  if (!isatty(kOutput) || !caps().screen) return false;
  return mode == 2 || caps().color != TerminalCaps::Color::Mono;
}

bool take(int) {
  if (taken != 0) return terminal.mouse;
  caps();
  terminal.input = open_input();
  terminal.has_termios = terminal.input >= 0 && tcgetattr(terminal.input, &terminal.saved) == 0;
  terminal.raw = raw_mode(terminal.saved);
  terminal.mouse = caps().mouse;
  clear_on_release = caps().alternate_screen ? 0 : 1;
  read_size();
  terminal.shows_last = false;
  terminal.shows_notice = false;
  signals_install({restore_modes, resume_modes});
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the handlers see the state above
  taken = 1;
  signals_defer_endings(true);
  apply_modes();
  ask_for_full_size();
  return terminal.mouse;
}

void release() {
  if (taken == 0) return;
  // Lent to a child program, the terminal comes back to a program that polls it again.
  if (keep_input == 0) signals_defer_endings(false);
  restore_modes();
  taken = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (terminal.input_opened && terminal.input >= 0) ::close(terminal.input);
  terminal.input = -1;
  terminal.input_opened = false;
  terminal.has_termios = false;
  terminal.has_last = false;
  terminal.shows_last = false;
}

void lend() {
  keep_input = 1;
  release();
  keep_input = 0;
}

void present(const Frame& frame) {
  if (taken == 0) return;
  forget_screen_if_signalled();
  show(frame);
}

bool read_input(int timeout_ms, std::string& bytes) {
  signals_drain_wake();
  if (repaint_if_signalled()) return true;
  if (terminal.input < 0) return false;
  // The terminal, the signals' wake-up pipe, then the watched devices (an open serial
  // port): what they send ends the wait as a key does.
  std::array<pollfd, 2 + kMaxWatched> fds{};
  fds[0] = pollfd{terminal.input, POLLIN, 0};
  fds[1] = pollfd{signals_wake_fd(), POLLIN, 0};
  const std::size_t watched = input_watch_fill(std::span(fds).subspan(2));
  const int count = ::poll(fds.data(), 2 + watched, timeout_ms);
  if (count < 0) {
    if (errno != EINTR) return false;
    repaint_if_signalled();  // a signal: return now, so the program goes on at once
    return true;
  }
  if (count == 0) return true;
  if (fds[1].revents != 0) {
    signals_drain_wake();
    repaint_if_signalled();
  }
  input_watch_serve(std::span(fds).subspan(2, watched));
  const pollfd& ready = fds[0];
  if (ready.revents == 0) return true;
  if ((ready.revents & POLLIN) != 0) return read_input_burst(terminal.input, bytes);
  return (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
}

bool shows_screen() { return taken == 0 || !too_small(); }

bool utf8() { return caps().utf8; }

void bell() { write_to_terminal(kOutput, "\a"); }

void write_stdout(std::string_view text) { write_to_terminal(kOutput, text); }

std::uint64_t monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000 + static_cast<std::uint64_t>(now.tv_nsec / 1'000'000);
}

std::uint64_t now_ms() { return monotonic_ms(); }

LocalTime local_time() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm parts{};
  localtime_r(&now.tv_sec, &parts);
  return LocalTime{parts.tm_year + 1900,
                   parts.tm_mon + 1,
                   parts.tm_mday,
                   parts.tm_hour,
                   parts.tm_min,
                   parts.tm_sec,
                   static_cast<int>(now.tv_nsec / 10'000'000)};
}

}  // namespace

const Host& terminal_host() {
  static const Host host{
      .can_show = can_show,
      .take = take,
      .release = release,
      .lend = lend,
      .present = present,
      .read_input = read_input,
      .shows_screen = shows_screen,
      .utf8 = utf8,
      .bell = bell,
      .write_stdout = write_stdout,
      .now_ms = now_ms,
      .local_time = local_time,
  };
  return host;
}
