// The renderer moving a band of rows with the terminal's own scrolling: what a terminal shows
// after the moved frame must be exactly what a full redraw of that frame shows, on libvterm
// (a scroll region, or deleted and inserted lines) and on a terminal that has neither.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "platform/terminal/render.h"
#include "platform/terminal/render_scroll.h"
#include "platform/terminal/terminfo.h"
#include "tests/support/replay_terminal.h"
#include "tests/support/scratch_folder.h"

namespace {

// ---- Frames shaped like the directory screen: a title, 23 list rows with a bar, a key bar.

void put(Frame& frame, int row, int column, std::string_view text, std::uint8_t attribute) {
  for (const char c : text) {
    // Text is cut at the right edge: "edit" put at column 79 leaves only "ed". Without this stop
    // the rest would run on into the first cells of the next row.
    if (column > 80) break;
    // Rows and columns count from 1, and each cell is a character byte followed by its attribute
    // byte, so row 2, column 1 is at offset 160.
    const auto at = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
    frame.cells[at] = static_cast<std::uint8_t>(c);
    frame.cells[at + 1] = attribute;
    ++column;
  }
}

// Longer text is cut to 80 as well, so a padded row covers the full width and leaves no cell with
// its initial value.
std::string padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

// Neighbouring entries differ in their numbers, so a row that ends up one line off shows as a
// mismatch; entry 12 gives "Person 00012 Smith  555-0112".
std::string entry_text(int k) {
  char line[64];
  std::snprintf(line, sizeof line, "  Person %05d %s  555-01%02d", k, k % 3 == 0 ? "Smith" : "Jones", k % 100);
  return line;
}

// The list from entry `first` on, the bar on screen row `bar_row`.
Frame list_frame(int first, int bar_row) {
  Frame frame;
  // This shape hides the cursor, so the byte counts compared later come from the rows alone and
  // not from cursor moves.
  frame.cursor_shape = 0x2000;
  put(frame, 1, 1, padded("  Telephone directory"), 0x70);
  // Row r shows entry first + r - 2. Raising `first` from 10 to 11 therefore puts on row 2 what
  // row 3 showed, a band moving up by one. The bar belongs to the screen row and not to the entry,
  // so a moved band carries the old bar along and the renderer has to repaint it.
  for (int row = 2; row <= 24; ++row)
    put(frame, row, 1, padded(entry_text(first + row - 2)), row == bar_row ? 0x71 : 0x17);
  put(frame, 25, 1, padded(" F1=Hlp \xB3 F2=Edit \xB3 F10=Exit"), 0x30);
  return frame;
}

// ---- libvterm as the terminal

class VtermScreen {
 public:
  // The size may exceed the 80 by 25 frame, which lets a test see whether moving rows disturbs the
  // area around the grid.
  VtermScreen(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // libvterm needs a reset before its screen layer is used; the autowrap setting has to come
    // after it, since a reset would undo it.
    vterm_screen_reset(screen_, 1);
    feed("\x1b[?7l");  // autowrap off, as the programs set it
  }
  // The screen layer belongs to the VTerm and is freed with it, so `screen_` needs no release of
  // its own.
  ~VtermScreen() { vterm_free(vt_); }
  // The destructor frees `vt_`, so a copied object would free the same terminal twice.
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    // libvterm reports 0 for an erased cell and a space for a written one. Both look the same, and
    // the moved and the full picture may reach a blank by different ways, so they are made equal
    // here.
    if (c.chars[0] == 0) c.chars[0] = ' ';
    return c;
  }
  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  int rows_, columns_;
  VTerm* vt_;
  VTermScreen* screen_;
};

// A blank shows only its background.
bool cells_look_alike(VTermScreenCell a, VTermScreenCell b) {
  if (a.chars[0] != b.chars[0] || a.attrs.reverse != b.attrs.reverse || !vterm_color_is_equal(&a.bg, &b.bg))
    return false;
  if (a.chars[0] == ' ') return true;
  return vterm_color_is_equal(&a.fg, &b.fg) && a.attrs.bold == b.attrs.bold && a.attrs.blink == b.attrs.blink;
}

void expect_same_picture(const VtermScreen& a, const VtermScreen& b, const std::string& what) {
  // The counter rises only on a mismatch, because it stands behind the &&; the first three are
  // reported and the rest stay quiet. The whole terminal is compared, including rows and columns
  // beyond the frame.
  int mismatches = 0;
  for (int row = 1; row <= a.rows(); ++row)
    for (int column = 1; column <= a.columns(); ++column)
      if (!cells_look_alike(a.cell(row, column), b.cell(row, column)) && mismatches++ < 3)
        ADD_FAILURE() << what << ": cell " << row << "," << column << " shows U+" << a.cell(row, column).chars[0]
                      << ", a full redraw U+" << b.cell(row, column).chars[0];
}

// A null `shown` asks for a full redraw; otherwise the result is only the difference and is valid
// only on a terminal that already shows `shown`.
std::string render(const Frame* shown, const Frame& next, const TerminalCaps& caps) {
  std::string out;
  render_frame(shown, next, caps, out);
  return out;
}

struct Terminal {
  const char* name;
  bool scroll_region, delete_insert_line, line_counts, back_colour_erase;
  int rows, columns;
};

// The entries cover a region alone, both abilities together, and line insertion alone with and
// without counts. The two 30 by 100 terminals have space around the grid that a moved band must
// leave as it was.
constexpr Terminal kTerminals[] = {
    {"scroll region", true, false, false, true, 25, 80},
    {"scroll region, larger terminal", true, true, true, true, 30, 100},
    {"lines with counts", false, true, true, true, 25, 80},
    {"single lines, no back-colour erase", false, true, false, false, 25, 80},
    {"single lines, larger terminal", false, true, false, true, 30, 100},
};

TerminalCaps caps_of(const Terminal& t) {
  TerminalCaps caps;
  caps.scroll_region = t.scroll_region;
  caps.delete_insert_line = t.delete_insert_line;
  caps.line_counts = t.line_counts;
  caps.erase_keeps_background = t.back_colour_erase;
  // Only the width is passed on; the height stays with the VtermScreen. Colour and character set
  // keep their defaults.
  caps.columns = t.columns;
  return caps;
}

// Shows `shown` in full, then `next` as its difference, on libvterm and beside it `next` in
// full; returns the difference's bytes.
std::string expect_moved_frame_like_full_redraw(const Terminal& t, const Frame& shown, const Frame& next,
                                                const std::string& what) {
  const TerminalCaps caps = caps_of(t);
  VtermScreen moved(t.rows, t.columns);
  // The same terminal must first receive the full picture, since the difference relies on every
  // cell it leaves out.
  moved.feed(render(nullptr, shown, caps));
  const std::string difference = render(&shown, next, caps);
  moved.feed(difference);
  VtermScreen full(t.rows, t.columns);
  full.feed(render(nullptr, next, caps));
  expect_same_picture(moved, full, std::string(t.name) + ", " + what);
  return difference;
}

struct Move {
  const char* name;
  // The first entry growing means the content moves up the screen: 10 to 13 moves it up three
  // rows, 20 to 15 moves it down five.
  int first_before, bar_before, first_after, bar_after;
  bool one_row;  // a single row comes in: moving the band is always the shorter way
};

constexpr Move kMoves[] = {
    {"Down on the last row", 10, 24, 11, 24, true},
    {"Up on the first row", 10, 2, 9, 2, true},
    {"three rows down at once", 10, 24, 13, 24, false},
    {"five rows up, the bar moving", 20, 12, 15, 3, false},
};

TEST(RenderScrollTest, ListMovedByRowsShowsLikeAFullRedrawAndCostsLessThanRedrawingTheRows) {
  for (const Move& move : kMoves) {
    const Frame shown = list_frame(move.first_before, move.bar_before);
    const Frame next = list_frame(move.first_after, move.bar_after);
    for (const Terminal& t : kTerminals) {
      TerminalCaps plain = caps_of(t);
      // With both abilities off the renderer has to rewrite the changed rows, which gives the size
      // to beat. For single-row moves the difference must stay under half of it; for longer moves
      // only the picture is checked.
      plain.scroll_region = plain.delete_insert_line = false;
      const std::size_t rewritten = render(&shown, next, plain).size();
      const std::string difference = expect_moved_frame_like_full_redraw(t, shown, next, move.name);
      if (move.one_row) {
        EXPECT_LT(difference.size(), rewritten / 2) << t.name << ", " << move.name;
      }
    }
  }
}

TEST(RenderScrollTest, RandomBandsMovedAndEditedShowLikeAFullRedraw) {
  // The fixed seed repeats the same rounds on every run, so the round number in a failure message
  // leads back to the same frames.
  std::mt19937 rng(20);
  const auto number = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  for (int round = 0; round < 300; ++round) {
    Frame shown = list_frame(number(0, 500), number(2, 24));
    if (number(0, 1) == 0) put(shown, number(3, 20), number(1, 60), "\xC9\xCD\xCD Box \xCD\xCD\xBB", 0x4E);
    // The band's content moves by `rows`; everything else stays.
    BandShift shift;
    shift.top = number(1, 24);
    shift.bottom = number(shift.top + 1, 25);
    // One less than the height of the band, so at least one row survives the move: a band 3-7 has
    // five rows and moves by at most four, up or down by the sign.
    const int most = shift.bottom - shift.top;
    shift.rows = number(1, most) * (number(0, 1) == 0 ? 1 : -1);
    Frame next = shown;
    std::array<std::array<std::uint8_t, 160>, 25> rows{};
    for (int r = 0; r < 25; ++r)
      std::copy_n(shown.cells.begin() + r * 160, 160, rows[static_cast<std::size_t>(r)].begin());
    // The rows that come in carry one letter per round and a random attribute per cell, so they
    // rarely match anything already on the screen.
    std::array<std::uint8_t, 160> incoming{};
    for (std::size_t k = 0; k < incoming.size(); k += 2) {
      incoming[k] = static_cast<std::uint8_t>('a' + round % 26);
      incoming[k + 1] = static_cast<std::uint8_t>(number(0, 255));
    }
    // The renderer is never told about `shift`: it gets just the two frames and has to find the
    // moved band itself.
    apply_band_shift(rows, shift, incoming);
    for (int r = 0; r < 25; ++r)
      std::copy_n(rows[static_cast<std::size_t>(r)].begin(), 160, next.cells.begin() + r * 160);
    // Up to three edits spoil the exact match, inside or outside the band, so moved rows may still
    // need repairs.
    for (int edits = number(0, 3); edits > 0; --edits) put(next, number(1, 25), number(1, 80), "edit", 0x1F);
    // In about a quarter of the rounds the cursor becomes visible too. Only cells are compared, so
    // this checks that cursor sequences leave the picture intact.
    if (number(0, 3) == 0) {
      next.cursor_shape = 0x0607;
      next.cursor_row = number(1, 25);
      next.cursor_column = number(1, 80);
    }
    const std::string what = "round " + std::to_string(round) + " band " + std::to_string(shift.top) + "-" +
                             std::to_string(shift.bottom) + " by " + std::to_string(shift.rows);
    for (const Terminal& t : kTerminals) expect_moved_frame_like_full_redraw(t, shown, next, what);
    // Stops after the first bad round, but only once all terminals have had it, so the output
    // tells which kinds are affected.
    if (HasFailure()) return;
  }
}

// The model terminal knows neither a scroll region nor line insertion: a renderer told the
// terminal lacks them must draw the moved list with what it has.
TEST(RenderScrollTest, WithoutTheAbilityTheMovedListIsDrawnWithPlainSequences) {
  const TerminalCaps plain;
  for (const Move& move : kMoves) {
    const Frame shown = list_frame(move.first_before, move.bar_before);
    const Frame next = list_frame(move.first_after, move.bar_after);
    ReplayTerminal moved(80, true, true);
    moved.feed(render(nullptr, shown, plain));
    moved.feed(render(&shown, next, plain));
    ReplayTerminal full(80, true, true);
    full.feed(render(nullptr, next, plain));
    // The model reports sequences it does not know, so a scroll or line insertion sent here fails
    // even if the cells happen to match.
    for (const std::string& problem : moved.take_problems()) ADD_FAILURE() << move.name << ": " << problem;
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        const ReplayCell& a = moved.at(row, column);
        const ReplayCell& b = full.at(row, column);
        ASSERT_TRUE(a.ch == b.ch && a.fg == b.fg && a.bg == b.bg) << move.name << " at " << row << "," << column;
      }
  }
}

// ---- Where the abilities come from

// A compiled terminfo entry with the given string capabilities present.
std::string compiled_entry(std::initializer_list<int> present, bool wide_numbers, int booleans) {
  // The string table needs room for the highest index used below, 130. Each present capability
  // gets the two-byte string "x" with its terminator; the others are marked as absent.
  constexpr int kStrings = 140;
  const std::string names = "test|a test terminal";
  std::string bytes;
  const auto add_short = [&](int value) {
    bytes += static_cast<char>(value & 0xFF);
    // Shorts are stored low byte first. A value of -1 becomes two 0xFF bytes, the mark of an
    // absent string.
    bytes += static_cast<char>((value >> 8) & 0xFF);
  };
  const int numbers = 3;
  add_short(wide_numbers ? 01036 : 0432);
  add_short(static_cast<int>(names.size()) + 1);
  add_short(booleans);
  add_short(numbers);
  add_short(kStrings);
  add_short(2 * static_cast<int>(present.size()));
  bytes += names;
  bytes += '\0';
  bytes.append(static_cast<std::size_t>(booleans), '\1');
  // The numbers must start at an even offset. Header, names and terminator take 33 bytes, so 37
  // booleans end at 70 and need no filler, while 38 end at 71 and need one; the cases below use
  // both.
  if (bytes.size() % 2 != 0) bytes += '\0';
  bytes.append(static_cast<std::size_t>(numbers * (wide_numbers ? 4 : 2)), '\x50');
  for (int index = 0; index < kStrings; ++index) {
    // The offset follows the place in `present`, not the capability index: for {kCsr, kInd, kRi}
    // the offsets are 0, 2 and 4.
    const auto it = std::find(present.begin(), present.end(), index);
    add_short(it == present.end() ? -1 : static_cast<int>(it - present.begin()) * 2);
  }
  // The explicit length keeps the terminator, which a plain literal conversion would drop.
  for (std::size_t k = 0; k < present.size(); ++k) bytes += std::string("x\0", 2);
  return bytes;
}

constexpr int kCsr = 3, kDl1 = 22, kIl1 = 53, kDl = 106, kIl = 110, kInd = 129, kRi = 130;

TEST(RenderScrollTest, TerminfoEntryTellsWhichWayTheTerminalCanMoveRows) {
  struct Case {
    std::initializer_list<int> present;
    bool wide;
    int booleans;
    bool region, lines, counts;
  };
  // A region is expected to count only with both scroll directions, single-line moves with kDl1
  // and kIl1, and counted moves with kDl and kIl. Number width and boolean count vary so that
  // wrong section offsets show up.
  const Case cases[] = {
      {{kCsr, kInd, kRi, kDl1, kIl1, kDl, kIl}, false, 37, true, true, true},
      {{kCsr, kInd, kRi}, true, 38, true, false, false},
      {{kCsr, kInd}, false, 36, false, false, false},  // a region it cannot scroll back down
      {{kDl1, kIl1}, false, 5, false, true, false},
      {{kDl, kIl}, true, 5, false, false, true},
      {{}, false, 5, false, false, false},
  };
  for (const Case& c : cases) {
    const TerminfoAbilities got = terminfo_abilities_of(compiled_entry(c.present, c.wide, c.booleans));
    EXPECT_EQ(got.scroll_region, c.region) << c.booleans;
    EXPECT_EQ(got.delete_insert_line, c.lines) << c.booleans;
    EXPECT_EQ(got.line_counts, c.counts) << c.booleans;
  }
  const std::string whole = compiled_entry({kCsr, kInd, kRi}, false, 37);
  // Cut entries must yield no ability: nothing at all, one byte short of the 12-byte header, and
  // 181 of 362 bytes, which ends inside the string offsets after kCsr but before kInd.
  for (const std::size_t cut : {std::size_t{0}, std::size_t{11}, whole.size() / 2})
    EXPECT_FALSE(terminfo_abilities_of(whole.substr(0, cut)).scroll_region) << cut;
  std::string wrong_magic = whole;
  wrong_magic[0] = 'X';
  EXPECT_FALSE(terminfo_abilities_of(wrong_magic).scroll_region);
}

TEST(RenderScrollTest, TerminfoIsFoundInTheFolderTerminfoNames) {
  ScratchFolder folder;
  ASSERT_TRUE(folder.made());
  // Entries lie in a subfolder named after the first letter of the terminal name, here "t".
  std::filesystem::create_directories(folder / "t");
  ASSERT_TRUE(write_file(folder / "t" / "test-scroll", compiled_entry({kCsr, kInd, kRi}, false, 37)));
  ASSERT_TRUE(write_file(folder / "t" / "test-lines", compiled_entry({kDl1, kIl1}, false, 37)));
  const char* before = std::getenv("TERMINFO");
  // The value is copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = before != nullptr ? before : "";
  setenv("TERMINFO", folder.path().c_str(), 1);
  const TerminfoAbilities scroll = terminfo_abilities("test-scroll");
  const TerminfoAbilities lines = terminfo_abilities("test-lines");
  // This name contains path parts and must give no abilities, although an entry called test-scroll
  // exists.
  const TerminfoAbilities sneaky = terminfo_abilities("../t/test-scroll");
  // The environment belongs to the whole process, so the old state is put back before the checks,
  // including the case that the variable was not set.
  if (before != nullptr) setenv("TERMINFO", saved.c_str(), 1);
  else unsetenv("TERMINFO");
  EXPECT_TRUE(scroll.scroll_region);
  EXPECT_FALSE(lines.scroll_region);
  EXPECT_TRUE(lines.delete_insert_line);
  EXPECT_FALSE(sneaky.scroll_region);
  EXPECT_FALSE(terminfo_abilities("no-such-terminal-anywhere").scroll_region);
}

}  // namespace
