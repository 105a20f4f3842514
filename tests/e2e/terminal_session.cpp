/*
 * Runs a program in a pseudo-terminal and replays its output into a libvterm screen that tests can
 * question. A pump or a wait makes the pty read, the read calls feed, and libvterm updates its
 * cells and calls back with mode changes and with answers, which feed sends to the program. Screen
 * queries therefore show the state at the last read. Private mode queries take another path and
 * parse the raw output anew on each call. The waits alternate reading and checking until the
 * condition holds, the program hangs up or time runs out.
 */
#include "tests/e2e/terminal_session.h"

#include <vterm.h>

#include <array>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "platform/text/cp437.h"

// libvterm's callbacks reach the session's private state through this friend.
struct SessionCallbacks {
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto* session = static_cast<TerminalSession*>(user);
    if (prop == VTERM_PROP_ALTSCREEN) session->alt_screen_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORVISIBLE) session->cursor_visible_ = value->boolean != 0;
    return 1;
  }

  // Answers the terminal gives to queries (cursor position, device attributes) go back
  // to the program, as a real terminal's would.
  static void output(const char* bytes, std::size_t length, void* user) {
    static_cast<TerminalSession*>(user)->replies_.append(bytes, length);
  }
};

namespace {

using Clock = std::chrono::steady_clock;

// libvterm takes these by position, and settermprop is the fourth; it skips the null entries.
constexpr VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, &SessionCallbacks::settermprop, nullptr, nullptr, nullptr, nullptr,
};

// The VGA text-mode palette, for terminals sent true colour.
constexpr std::array<std::uint32_t, 16> kVgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

constexpr std::array<int, 7> kMouseModes = {9, 1000, 1002, 1003, 1005, 1006, 1015};

// ANSI numbers colours red-green-blue from bit 0, the PC blue-green-red.
int ansi_to_pc(int index) { return (index & 8) | ((index & 1) << 2) | (index & 2) | ((index & 4) >> 2); }

int pc_colour(const VTermColor& colour, bool foreground) {
  // Must come first: a default colour also carries an ordinary indexed or RGB value and would
  // otherwise be matched as one.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
    return kDefaultColor;
  }
  if (VTERM_COLOR_IS_INDEXED(&colour)) {
    // ANSI 1 (red) becomes PC 4 and ANSI 9 becomes 12, as the intensity bit 8 stays in place.
    return colour.indexed.idx < 16 ? ansi_to_pc(colour.indexed.idx) : kOtherColor;
  }
  const std::uint32_t rgb =
      (std::uint32_t{colour.rgb.red} << 16) | (std::uint32_t{colour.rgb.green} << 8) | colour.rgb.blue;
  // Only an exact match counts: red AA, green 55, blue 00 gives 0xAA5500, colour 6, while 0xAA5501
  // gives kOtherColor.
  for (std::size_t i = 0; i < kVgaPalette.size(); ++i) {
    if (kVgaPalette[i] == rgb) return static_cast<int>(i);
  }
  return kOtherColor;
}

// Private modes set (h) and reset (l) in CSI ? Pn ; ... h|l sequences of the output,
// in order: the value at the end, and whether each was ever set.
struct ModeHistory {
  std::map<int, bool> last;
  // Holds true values only, so contains() is enough; in last a mode can be present and false.
  std::map<int, bool> ever_set;
};

ModeHistory scan_private_modes(std::string_view raw) {
  ModeHistory history;
  std::size_t pos = 0;
  while ((pos = raw.find("\x1b[?", pos)) != std::string_view::npos) {
    pos += 3;
    // Starts with one 0 for the digits to build on: "1000;1006" gives {1000, 1006}, and an empty
    // parameter counts as 0.
    std::vector<int> params{0};
    while (pos < raw.size() && ((raw[pos] >= '0' && raw[pos] <= '9') || raw[pos] == ';')) {
      if (raw[pos] == ';') {
        params.push_back(0);
      } else {
        params.back() = params.back() * 10 + (raw[pos] - '0');
      }
      ++pos;
    }
    // Skips other sequences and one cut off at the end. pos stays on the byte that did not fit, so
    // an escape there can still begin the next match.
    if (pos >= raw.size() || (raw[pos] != 'h' && raw[pos] != 'l')) continue;
    const bool set = raw[pos] == 'h';
    for (int mode : params) {
      history.last[mode] = set;
      if (set) history.ever_set[mode] = true;
    }
  }
  return history;
}

}  // namespace

// The sizes are read before options is moved from, which relies on program_ being declared after
// rows_ and columns_.
TerminalSession::TerminalSession(PtyOptions options)
    : rows_(options.rows), columns_(options.columns), program_(std::move(options)) {
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, &SessionCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  // Without an alternate buffer libvterm refuses the switch, and alt_screen_ would stay false.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  // Connected last, so that no output reaches the emulator before its callbacks are set and the
  // screen is reset.
  program_.on_output([this](std::string_view bytes) { feed(bytes); });
}

TerminalSession::~TerminalSession() {
  // program_ outlives this body, so its callback is removed before the emulator it feeds is freed.
  program_.on_output({});
  vterm_free(vt_);
}

CellInfo TerminalSession::cell(int row, int column) const {
  CellInfo info;
  VTermScreenCell c{};
  // Positions outside the screen yield a default CellInfo, a blank in default colours, and not an
  // error.
  if (row < 1 || row > rows_ || column < 1 || column > columns_ ||
      !vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c)) {
    return info;
  }
  // A cell never written holds 0 and reads as a space, so each row keeps its full width. Combining
  // characters after the first code point are dropped.
  info.ch = c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  info.fg = pc_colour(c.fg, true);
  info.bg = pc_colour(c.bg, false);
  info.blink = c.attrs.blink != 0;
  info.bold = c.attrs.bold != 0;
  info.reverse = c.attrs.reverse != 0;
  return info;
}

std::string TerminalSession::row_text(int row) const { return text(row, 1, columns_); }

std::string TerminalSession::text(int row, int column, int count) const {
  std::string utf8;
  // Stops at the right edge: on 80 columns, text(3, 78, 10) returns three cells.
  for (int c = column; c < column + count && c <= columns_; ++c) utf8_append(utf8, cell(row, c).ch);
  return utf8;
}

std::string TerminalSession::row_cp437(int row) const {
  std::string bytes;
  for (int column = 1; column <= columns_; ++column) {
    const int byte = unicode_to_cp437(cell(row, column).ch);
    bytes += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return bytes;
}

std::string TerminalSession::screen_text() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) text += row_text(row) + "\n";
  return text;
}

std::string TerminalSession::screen_dump() const {
  std::string text = "screen:\n";
  for (int row = 1; row <= rows_; ++row) {
    std::array<char, 16> number{};
    std::snprintf(number.data(), number.size(), "%2d|", row);
    text += number.data() + row_text(row) + "|\n";
  }
  return text;
}

bool TerminalSession::contains(std::string_view utf8) const {
  for (int row = 1; row <= rows_; ++row) {
    // Rows are searched one at a time, so text that wraps onto the next row is not found.
    if (row_text(row).find(utf8) != std::string::npos) return true;
  }
  return false;
}

int TerminalSession::cursor_row() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int TerminalSession::cursor_column() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

bool TerminalSession::private_mode_set(int mode) const {
  const auto last = scan_private_modes(program_.output()).last;
  const auto it = last.find(mode);
  // A mode the program never mentioned counts as reset, like one whose last change was l.
  return it != last.end() && it->second;
}

bool TerminalSession::private_mode_ever_set(int mode) const {
  return scan_private_modes(program_.output()).ever_set.contains(mode);
}

bool TerminalSession::mouse_reporting_on() const {
  const auto last = scan_private_modes(program_.output()).last;
  for (int mode : kMouseModes) {
    if (const auto it = last.find(mode); it != last.end() && it->second) return true;
  }
  return false;
}

bool TerminalSession::mouse_reporting_was_enabled() const {
  const auto ever = scan_private_modes(program_.output()).ever_set;
  // A shorter list than kMouseModes: a program that set only 1006 gives false here, but true in
  // mouse_reporting_on while it stays set.
  for (int mode : {9, 1000, 1002, 1003}) {
    if (ever.contains(mode)) return true;
  }
  return false;
}

void TerminalSession::send(std::string_view bytes) { program_.send(bytes); }

void TerminalSession::resize(int rows, int columns) {
  // The emulator and the bounds cell() checks change before the program is told, so its redraw
  // meets a screen of the new size.
  vterm_set_size(vt_, rows, columns);
  rows_ = rows;
  columns_ = columns;
  program_.resize(rows, columns);
}

void TerminalSession::send_signal(int sig) { program_.send_signal(sig); }

void TerminalSession::hang_up() { program_.hang_up(); }

void TerminalSession::feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
  if (!replies_.empty()) {
    const std::string replies = std::move(replies_);
    // A moved-from string has no guaranteed content; clearing it keeps an answer from being sent
    // twice.
    replies_.clear();
    send(replies);
  }
}

void TerminalSession::pump(std::chrono::milliseconds timeout) {
  if (!program_.hung_up()) program_.read_ready(timeout);
}

bool TerminalSession::wait_for(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
  const auto end = Clock::now() + deadline;
  for (;;) {
    pump();
    // Checked after each read and before the deadline, so even a deadline of 0 gives the condition
    // one look at the output that is ready.
    if (condition()) return true;
    // After a hang-up pump() reads nothing more, so waiting on could not change the screen.
    if (program_.hung_up() || Clock::now() >= end) return false;
    pump(std::chrono::milliseconds{20});
  }
}

bool TerminalSession::wait_for_text(std::string_view utf8, std::chrono::milliseconds deadline) {
  return wait_for([&] { return contains(utf8); }, deadline);
}

// Succeeds at once if the text has not appeared yet, so callers first wait until it is shown.
bool TerminalSession::wait_for_text_gone(std::string_view utf8, std::chrono::milliseconds deadline) {
  return wait_for([&] { return !contains(utf8); }, deadline);
}

std::optional<ExitStatus> TerminalSession::wait_exit(std::chrono::milliseconds deadline) {
  return program_.wait_exit(deadline);
}

bool same_line_discipline(const termios& a, const termios& b) {
  // Only these control characters are compared; a difference in another c_cc entry goes unnoticed.
  for (int i : {VINTR, VQUIT, VERASE, VKILL, VEOF, VSUSP, VMIN, VTIME}) {
    if (a.c_cc[i] != b.c_cc[i]) return false;
  }
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag;
}

std::string describe_termios(const termios& t) {
  std::array<char, 160> text{};
  std::snprintf(text.data(), text.size(),
                "iflag=%#o oflag=%#o cflag=%#o lflag=%#o (ICANON %s, ECHO %s) VMIN=%d VTIME=%d", t.c_iflag, t.c_oflag,
                t.c_cflag, t.c_lflag, (t.c_lflag & ICANON) ? "on" : "off", (t.c_lflag & ECHO) ? "on" : "off",
                t.c_cc[VMIN], t.c_cc[VTIME]);
  return text.data();
}
