/*
 * Builds the command lines for the dialer and its configuration program, computes what their
 * screens should show and compares that with the terminal cell by cell. The cell checks feed a
 * Checker, which turns expected cells into one gtest result with a screen dump on failure. Boxes
 * are checked against a Snapshot taken before they opened, since the cells around a box and under
 * its shadow are judged by what stood there earlier. Screen rows and columns count from 1. The
 * exit helpers send keys and wait for the matching box before confirming, so no key arrives ahead
 * of its menu.
 */
#include "tests/e2e/telvanto_screen.h"

#include "tests/e2e/keys.h"

#include <algorithm>
#include <array>
#include <sstream>

#include "platform/text/cp437.h"

namespace {

struct OutlineGlyphs {
  char32_t horizontal, vertical, top_left, top_right, bottom_left, bottom_right;
};

constexpr OutlineGlyphs kSingle = {U'─', U'│', U'┌', U'┐', U'└', U'┘'};
constexpr OutlineGlyphs kDouble = {U'═', U'║', U'╔', U'╗', U'╚', U'╝'};
// Blanks as an outline still have their background checked, but not their foreground, because
// matches() skips it for a space.
constexpr OutlineGlyphs kNoLines = {U' ', U' ', U' ', U' ', U' ', U' '};

constexpr Colours kShadow = {8, 0};
constexpr int kAny = -100;  // a foreground nobody looks at

const OutlineGlyphs& outline_glyphs(int style) {
  if (style == 1) return kSingle;
  if (style == 2) return kDouble;
  return kNoLines;
}

std::string describe(char32_t ch) {
  std::string text = "'";
  utf8_append(text, ch);
  return text + "'";
}

// One expected cell: its character and colours; fg kAny for "not looked at".
struct Expected {
  char32_t ch;
  Colours colours;
};

// The background must agree in every case. A blank passes on that alone, while a visible character
// must also have the expected foreground and must not blink.
bool matches(const CellInfo& cell, const Expected& e) {
  if (cell.ch != e.ch || cell.bg != e.colours.bg) return false;
  if (cell.ch == U' ' || e.colours.fg == kAny) return true;
  return cell.fg == e.colours.fg && !cell.blink;
}

std::string mismatch(int row, int column, const CellInfo& cell, const Expected& e) {
  std::ostringstream text;
  text << "(" << row << "," << column << ") shows " << describe(cell.ch) << " fg " << cell.fg << " bg " << cell.bg
       << (cell.blink ? " blinking" : "") << ", expected " << describe(e.ch) << " fg " << e.colours.fg << " bg "
       << e.colours.bg;
  return text.str();
}

// One byte is one column: bytes are widened through unsigned char, so 0xE9 becomes U+00E9 and not
// a sign-extended value, and UTF-8 sequences are not decoded. Past the end the answer is a blank,
// which is how short lines are checked up to the full box width.
char32_t text_at(std::string_view text, std::size_t index) {
  return index < text.size() ? static_cast<char32_t>(static_cast<unsigned char>(text[index])) : U' ';
}

// Collects mismatches, reporting the first few.
class Checker {
 public:
  // Only a reference is kept, so the session must outlive the checker.
  explicit Checker(const TerminalSession& s) : s_(s) {}
  void expect(int row, int column, const Expected& e) {
    const CellInfo cell = s_.cell(row, column);
    if (matches(cell, e)) return;
    // Every mismatch is counted, but only the first six are written out, so a wholly wrong screen
    // still gives a readable message.
    if (++failures_ <= 6) message_ << "\n  " << mismatch(row, column, cell, e);
  }
  testing::AssertionResult result() const {
    if (failures_ == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << failures_ << " cells differ:" << message_.str() << "\n" << s_.screen_dump();
  }

 private:
  const TerminalSession& s_;
  int failures_ = 0;
  std::ostringstream message_;
};

// The title and the prompt count too, so either can set the width. In kExitMenu the longest line
// is "Oops wrong button", giving 17.
int box_width(const Box& box) {
  std::size_t w = 0;
  for (const auto& line : box.lines) w = std::max(w, line.size());
  return static_cast<int>(w);
}

// Centres over the full box width, the text width plus 4. For kExitMenu at column 28 the
// 15-character title starts at 28 + (17 - 15 + 4) / 2 = 31, and the 16-character prompt at 28 + 5
// / 2 = 30. An odd spare column therefore ends up on the right.
int centred_column(const Box& box, std::string_view text) {
  return box.column + (box_width(box) - static_cast<int>(text.size()) + 4) / 2;
}

// The character of a border cell, before titles are written over it.
char32_t outline_at(const OutlineGlyphs& g, int row, int column, int top, int left, int bottom, int right) {
  // Corners are tested before edges, as a corner also lies on an edge row. Callers pass border
  // cells only: a cell inside the box would come back as the vertical line.
  if (row == top && column == left) return g.top_left;
  if (row == top && column == right) return g.top_right;
  if (row == bottom && column == left) return g.bottom_left;
  if (row == bottom && column == right) return g.bottom_right;
  return (row == top || row == bottom) ? g.horizontal : g.vertical;
}

// Expected cell of a box row: border, title or prompt on the border rows, a body line or
// choice inside.
Expected box_cell(const Box& box, const TestConfig& t, int row, int column) {
  const int n = static_cast<int>(box.lines.size());
  const int w = box_width(box);
  // The title and prompt share the border rows, so n lines take n rows. Across come border, blank,
  // w characters, blank, border. kExitMenu thus covers rows 10 to 13 and columns 28 to 48.
  const int top = box.row, left = box.column, bottom = box.row + n - 1, right = box.column + w + 3;
  const Colours border = {t.border_color, t.menu_background};
  if (row == top || row == bottom) {
    const std::string& text = row == top ? box.lines.front() : box.lines.back();
    const int start = centred_column(box, text);
    // An empty title or prompt leaves the border line unbroken.
    if (!text.empty() && column >= start && column < start + static_cast<int>(text.size())) {
      const int fg = row == top ? t.title_color : t.prompt_color;
      return {text_at(text, static_cast<std::size_t>(column - start)), {fg, t.menu_background}};
    }
    return {outline_at(outline_glyphs(t.outline_style), row, column, top, left, bottom, right), border};
  }
  if (column == left || column == right) {
    return {outline_at(outline_glyphs(t.outline_style), row, column, top, left, bottom, right), border};
  }
  const int j = row - top;
  const char32_t ch = column >= left + 2
                          ? text_at(box.lines[static_cast<std::size_t>(j)], static_cast<std::size_t>(column - left - 2))
                          : U' ';
  if (box.choice == 0) return {ch, {column >= left + 2 ? t.text_color : t.border_color, t.menu_background}};
  const bool current = j == box.choice;
  const int bg = current ? t.highlight_background : t.menu_background;
  // The first letter, at left + 2, keeps the hot letter colour even on the current choice; only
  // its background changes. The highlight runs from border to border, including the blank on each
  // side of the text.
  if (column <= left + 2) return {ch, {t.hot_letter_color, bg}};
  return {ch, {current ? t.highlight_text_color : t.text_color, bg}};
}

// The shadow lies one row down and two columns to the right. For kExitMenu that is row 14, columns
// 30 to 48, plus columns 49 and 50 on rows 11 to 14.
bool in_shadow(const Box& box, int row, int column) {
  const int n = static_cast<int>(box.lines.size());
  const int w = box_width(box);
  const int c = box.column;
  if (row == box.row + n && column >= c + 2 && column <= c + w + 3) return true;
  return row >= box.row + 1 && row <= box.row + n && (column == c + w + 4 || column == c + w + 5);
}

Expected as_before(const CellInfo& cell) { return {cell.ch, {cell.fg, cell.bg}}; }

}  // namespace

PtyOptions telvanto_options(const ScratchFolder& folder, std::vector<std::string> args) {
  PtyOptions options;
  options.argv = {TELVANTO_BINARY};
  for (auto& a : args) options.argv.push_back(std::move(a));
  options.working_dir = folder.path();
  point_devices_into_folder(options);
  return options;
}

PtyOptions tvconfig_options(const ScratchFolder& folder, std::vector<std::string> wrapper) {
  PtyOptions options;
  // The wrapper's words come first, so the program becomes the wrapper's argument; with an empty
  // wrapper the program itself is argv[0].
  options.argv = std::move(wrapper);
  options.argv.emplace_back(TVCONFIG_BINARY);
  options.working_dir = folder.path();
  return options;
}

bool wait_ready(TerminalSession& s) {
  // Only the start of each row is compared, because the right part of the title bar also carries
  // changing text such as "RING" or "synced".
  return s.wait_for([&] { return s.row_text(1).starts_with(kTitleBar) && s.row_text(s.rows()).starts_with(kKeyBar); });
}

TestConfig distinct_theme() {
  TestConfig c;
  c.border_color = 15;
  c.title_color = 14;
  c.text_color = 11;
  c.prompt_color = 10;
  c.highlight_text_color = 4;
  c.hot_letter_color = 12;
  c.screen_foreground = 13;
  c.menu_background = 1;
  c.highlight_background = 2;
  c.screen_background = 6;
  c.outline_style = 1;
  c.shadow_on = 1;
  return c;
}

Colours title_colours(const TestConfig& c) { return {c.title_color, c.menu_background}; }
Colours prompt_colours(const TestConfig& c) { return {c.prompt_color, c.menu_background}; }
Colours list_colours(const TestConfig& c) { return {c.screen_foreground, c.screen_background}; }
Colours highlight_colours(const TestConfig& c) { return {c.highlight_text_color, c.highlight_background}; }

testing::AssertionResult cells_have(const TerminalSession& s, int row, int first, int last, Colours colours) {
  Checker check(s);
  // The expected character is the one already on screen, so only colours and blinking can fail.
  // Both ends are included, and a range with first above last passes unchecked.
  for (int column = first; column <= last; ++column) check.expect(row, column, {s.cell(row, column).ch, colours});
  return check.result();
}

testing::AssertionResult list_view_is(const TerminalSession& s, const std::vector<std::string>& entries, int window_top,
                                      int bar_row, Colours list, Colours highlight) {
  Checker check(s);
  for (int r = 0; r < kListRows; ++r) {
    // With window_top 5, list row 0 (screen row 2) must show entries[5]. A bar_row outside 0 to 22
    // means that no row is expected in the highlight colours.
    const auto index = static_cast<std::size_t>(window_top + r);
    const std::string text = padded(index < entries.size() ? entries[index] : "");
    const Colours colours = r == bar_row ? highlight : list;
    for (int column = 1; column <= 80; ++column) {
      check.expect(screen_row(r), column, {text_at(text, static_cast<std::size_t>(column - 1)), colours});
    }
  }
  auto result = check.result();
  if (!result) result << "(expected window_top " << window_top << ", bar on list row " << bar_row << ")";
  return result;
}

testing::AssertionResult wait_for_list_view(TerminalSession& s, const std::vector<std::string>& entries, int window_top,
                                            int bar_row, Colours list, Colours highlight) {
  s.wait_for([&] { return static_cast<bool>(list_view_is(s, entries, window_top, bar_row, list, highlight)); });
  // The wait yields no message of its own, so the check runs once more to return the mismatches.
  return list_view_is(s, entries, window_top, bar_row, list, highlight);
}

Snapshot snapshot(const TerminalSession& s) {
  Snapshot snap;
  snap.rows = s.rows();
  snap.columns = s.columns();
  // Row by row from the top left, the order Snapshot::at() computes its index from.
  for (int row = 1; row <= snap.rows; ++row) {
    for (int column = 1; column <= snap.columns; ++column) snap.cells.push_back(s.cell(row, column));
  }
  return snap;
}

testing::AssertionResult screen_is(const TerminalSession& s, const Snapshot& expected) {
  Checker check(s);
  for (int row = 1; row <= expected.rows; ++row) {
    for (int column = 1; column <= expected.columns; ++column) {
      check.expect(row, column, as_before(expected.at(row, column)));
    }
  }
  return check.result();
}

// `under` must be taken before the box opens and must reach one row below and two columns right of
// it, since Snapshot::at() checks no bounds.
testing::AssertionResult box_is(const TerminalSession& s, const Box& box, const TestConfig& theme,
                                const Snapshot& under) {
  Checker check(s);
  const int n = static_cast<int>(box.lines.size());
  const int w = box_width(box);
  for (int row = box.row; row <= box.row + n; ++row) {
    for (int column = box.column; column <= box.column + w + 5; ++column) {
      if (row < box.row + n && column <= box.column + w + 3) {
        check.expect(row, column, box_cell(box, theme, row, column));
      } else if (in_shadow(box, row, column)) {
        const CellInfo& before = under.at(row, column);
        // A shadow keeps the character beneath and changes only its colours; with the shadow off
        // the cell must look untouched.
        check.expect(row, column, theme.shadow_on ? Expected{before.ch, kShadow} : as_before(before));
      } else {
        // These are the two corners the offset shadow leaves free: for kExitMenu, columns 49 and
        // 50 on row 10 and columns 28 and 29 on row 14.
        check.expect(row, column, as_before(under.at(row, column)));
      }
    }
  }
  return check.result();
}

// Needs a title, at least one body line and a prompt in lines. Only text and position are
// compared, so colours, outline and shadow are left to box_is().
bool wait_for_box(TerminalSession& s, const Box& box) {
  const auto at = [&](int row, int column, std::string_view text) {
    return s.text(row, column, static_cast<int>(text.size())) == text;
  };
  const int last = box.row + static_cast<int>(box.lines.size()) - 1;
  return s.wait_for([&] {
    return at(box.row, centred_column(box, box.lines.front()), box.lines.front()) &&
           at(box.row + 1, box.column + 2, box.lines[1]) &&
           at(last, centred_column(box, box.lines.back()), box.lines.back());
  });
}

testing::AssertionResult terminal_restored(const TerminalSession& s) {
  // All faults are gathered before returning, so one failure reports everything left changed.
  std::ostringstream faults;
  if (s.alt_screen()) faults << "\n  the alternate screen is still active";
  if (s.mouse_reporting_on()) faults << "\n  mouse reporting was left on";
  if (!s.cursor_visible()) faults << "\n  the cursor was left hidden";
  if (!same_line_discipline(s.initial_termios(), s.current_termios())) {
    faults << "\n  termios before: " << describe_termios(s.initial_termios())
           << "\n  termios after:  " << describe_termios(s.current_termios());
  }
  if (faults.str().empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "terminal not restored:" << faults.str();
}

testing::AssertionResult exited_with(TerminalSession& s, int code) {
  const auto status = s.wait_exit();
  if (!status) return testing::AssertionFailure() << "still running\n" << s.screen_dump();
  // The exit code is looked at only once the program is known to have exited and not been killed
  // by a signal.
  if (!status->exited) return testing::AssertionFailure() << "killed by signal " << status->signal;
  if (status->code != code) return testing::AssertionFailure() << "exit code " << status->code;
  return testing::AssertionSuccess();
}

// For a session without unsaved changes. With some, a further box opens after Enter, which
// forget_the_change_on_exit() answers.
testing::AssertionResult quit_through_exit_menu(TerminalSession& s) {
  s.send(key::kF10);
  if (!wait_for_box(s, kExitMenu)) return testing::AssertionFailure() << "no exit menu\n" << s.screen_dump();
  s.send(key::kEnter);
  return exited_with(s, 0);
}

testing::AssertionResult forget_the_change_on_exit(TerminalSession& s) {
  s.send(key::kF10);
  if (!wait_for_box(s, kExitMenu)) return testing::AssertionFailure() << "no exit menu\n" << s.screen_dump();
  s.send(key::kEnter);
  if (!s.wait_for_text("< Directory Has Changed >"))
    return testing::AssertionFailure() << "no box about the change\n" << s.screen_dump();
  s.send(std::string(key::kDown) + std::string(key::kEnter));  // "Forget it"
  // Success means only that the keys were sent; follow with exited_with() to wait for the end of
  // the program.
  return testing::AssertionSuccess();
}
