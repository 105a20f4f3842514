// The renderer: frames of PC cells into terminal control sequences. Most checks replay the
// bytes on a small terminal model (CUP, CUF, SGR, ECH, EL, ED, charsets, cursor modes) and
// compare what it shows with the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/terminal/render.h"
#include "platform/text/cp437.h"
#include "tests/support/replay_terminal.h"

namespace {

using Color = TerminalCaps::Color;

// Replays the bytes on the terminal model; whatever it could not replay is a failure.
void replay(ReplayTerminal& term, std::string_view bytes) {
  term.feed(bytes);
  for (const std::string& problem : term.take_problems()) ADD_FAILURE() << problem;
}

// ---- Frames

void put(Frame& frame, int row, int column, std::string_view text, std::uint8_t attribute) {
  // The caller must keep the text inside the row; a longer one would continue in the next row's
  // cells.
  for (const char c : text) {
    const auto at = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
    frame.cells[at] = static_cast<std::uint8_t>(c);
    frame.cells[at + 1] = attribute;
    ++column;
  }
}

// Only attribute bytes change and the characters stay, which is how a bar moves over a list. Both
// ends are included.
void paint(Frame& frame, int row, int left, int right, std::uint8_t attribute) {
  for (int column = left; column <= right; ++column)
    frame.cells[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2 + 1)] = attribute;
}

Frame blank_frame(std::uint8_t attribute = 0x07) {
  // Every cell is written, so a blank frame holds spaces in the given attribute. The cursor starts
  // hidden; tests that need one set the shape themselves.
  Frame frame;
  for (int row = 1; row <= 25; ++row) put(frame, row, 1, std::string(80, ' '), attribute);
  frame.cursor_shape = 0x2000;
  return frame;
}

std::uint8_t char_at(const Frame& frame, int row, int column) {
  return frame.cells[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2)];
}
std::uint8_t attr_at(const Frame& frame, int row, int column) {
  return frame.cells[static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2 + 1)];
}

// ---- What the terminal should show

constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};  // black blue green cyan red magenta brown grey
// Indexed by the PC colour number, not the ANSI one, so true colour needs no reordering. Entry 6
// is brown, with half the green that a regular dark yellow would have.
constexpr std::array<int, 16> kVga = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Splits the attribute: the low four bits are the foreground, the next three the background, the
// top bit blink. For 0x1C that is foreground 12 and background 1, which Ansi16 shows as colours 9
// and 4, and Ansi8 as bold colour 1 on 4.
ReplayCell expected_colours(std::uint8_t attribute, Color color) {
  ReplayCell cell;
  const int fg = attribute & 0x0F;
  const int bg = (attribute >> 4) & 0x07;
  cell.blink = (attribute & 0x80) != 0;
  switch (color) {
    case Color::Ansi16:
      cell.fg = kPcToAnsi[fg & 7] + (fg & 8);
      cell.bg = kPcToAnsi[bg];
      break;
    case Color::Ansi8:
      // With eight colours the bright half of the palette is reached through bold, so the
      // intensity bit moves from the colour number to the attribute.
      cell.fg = kPcToAnsi[fg & 7];
      cell.bold = (fg & 8) != 0;
      cell.bg = kPcToAnsi[bg];
      break;
    case Color::TrueColor:
      cell.fg = kReplayRgb | kVga[fg];
      cell.bg = kReplayRgb | kVga[bg];
      break;
    case Color::Mono: break;
  }
  return cell;
}

// Both bytes are drawn as an empty cell on the PC, so the renderer is free to write or erase
// either one.
bool blank_byte(std::uint8_t byte) { return byte == 0x00 || byte == 0x20; }

std::string describe(const ReplayCell& c) {
  return "U+" + std::to_string(static_cast<unsigned>(c.ch)) + " fg " + std::to_string(c.fg) + " bg " +
         std::to_string(c.bg) + (c.bold ? " bold" : "") + (c.dim ? " dim" : "") + (c.blink ? " blink" : "") +
         (c.reverse ? " reverse" : "");
}

// A blank shows only its background, so only that is compared there.
bool looks_alike(const ReplayCell& a, const ReplayCell& b) {
  if (a.ch != b.ch) return false;
  // Reverse still counts on a blank because it changes which colour fills the cell.
  if (a.ch == U' ') return a.bg == b.bg && a.reverse == b.reverse;
  return a.fg == b.fg && a.bg == b.bg && a.bold == b.bold && a.dim == b.dim && a.blink == b.blink &&
         a.reverse == b.reverse;
}

// Compares the model's screen with the frame's text and colours (colour caps, UTF-8).
void expect_shows(const ReplayTerminal& term, const Frame& frame, Color color) {
  int mismatches = 0;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      // The expectation is computed from the frame alone, without the renderer, so a mistake there
      // cannot hide itself. It ignores the frame's `mono` flag, so callers must pass frames with
      // that flag off.
      ReplayCell want = expected_colours(attr_at(frame, row, column), color);
      const std::uint8_t byte = char_at(frame, row, column);
      want.ch = blank_byte(byte) ? U' ' : cp437_to_unicode(byte);
      if (!looks_alike(term.at(row, column), want) && mismatches++ < 5)
        ADD_FAILURE() << "cell " << row << "," << column << ": shows " << describe(term.at(row, column)) << ", wanted "
                      << describe(want);
    }
}

// Compares two model screens, and checks what lies right of the grid stays untouched.
void expect_same_screen(const ReplayTerminal& a, const ReplayTerminal& b) {
  // Both models must have the same width, since the columns of `a` set the range. At most five
  // differences are printed.
  int mismatches = 0;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= a.columns(); ++column)
      if (!looks_alike(a.at(row, column), b.at(row, column)) && mismatches++ < 5)
        ADD_FAILURE() << "cell " << row << "," << column << ": " << describe(a.at(row, column)) << " vs "
                      << describe(b.at(row, column));
}

void expect_outside_grid_blank(const ReplayTerminal& term) {
  for (int row = 1; row <= 25; ++row)
    for (int column = 81; column <= term.columns(); ++column) {
      ASSERT_EQ(term.at(row, column).ch, U' ') << row << "," << column;
      // Here -1 stands for a background that was never coloured. An erase to the end of the line
      // on a 100-column terminal would paint columns 81 to 100 and be caught.
      ASSERT_EQ(term.at(row, column).bg, -1) << row << "," << column;
    }
}

void expect_cursor(const ReplayTerminal& term, const Frame& frame) {
  const int start = (frame.cursor_shape >> 8) & 0x1F;
  const int end = frame.cursor_shape & 0x1F;
  const bool hidden = (frame.cursor_shape & 0x2000) != 0 || start > end;
  ASSERT_EQ(term.cursor_visible, !hidden) << std::hex << frame.cursor_shape;
  // Nothing more is checked for a hidden cursor, since the renderer does not move it and its
  // position may lag behind the frame.
  if (hidden) return;
  EXPECT_EQ(term.cursor_style, start >= 4 ? 3 : 1) << std::hex << frame.cursor_shape;
  EXPECT_EQ(term.row, frame.cursor_row);
  EXPECT_EQ(term.column, frame.cursor_column);
}

std::string render(const Frame* shown, const Frame& next, const TerminalCaps& caps) {
  std::string out;
  render_frame(shown, next, caps, out);
  return out;
}

// ---- Random screens and changes, shaped like the programs' own: boxes, text, painted bars.

class ScreenGenerator {
 public:
  explicit ScreenGenerator(unsigned seed) : rng_(seed) {}

  Frame frame() {
    // Starts from one colour and applies twelve changes, so the frames have large even areas as
    // well as busy ones.
    Frame f = blank_frame(attribute());
    for (int i = 0; i < 12; ++i) change(f);
    return f;
  }

  void change(Frame& f) {
    // `right` is drawn from `left` on, so a run has at least one cell and ends by column 80, as
    // put() requires.
    const int row = number(1, 25), left = number(1, 80), right = number(left, 80);
    switch (number(0, 7)) {
      case 0: paint(f, row, left, right, attribute()); break;
      case 1: put(f, row, left, text(right - left + 1), attribute()); break;
      // Runs of blanks are where the renderer can erase instead of writing, so they get a case of
      // their own.
      case 2: put(f, row, left, std::string(static_cast<std::size_t>(right - left + 1), ' '), attribute()); break;
      case 3:
        // A box-like block of up to six rows, cut at row 25: a line of 0xCD on top, blanks below,
        // and a fresh attribute for each row.
        for (int r = row; r <= std::min(row + 5, 25); ++r)
          put(f, r, left, std::string(static_cast<std::size_t>(right - left + 1), r == row ? '\xCD' : ' '),
              attribute());
        break;
      case 4: {
        // The shapes cover underlines, a block, a reversed range and two hidden by bit 0x2000;
        // 0x2607 would be an underline without that bit.
        constexpr std::array<std::uint16_t, 6> kShapes = {0x0607, 0x0007, 0x2000, 0x0707, 0x0706, 0x2607};
        f.cursor_shape = kShapes[static_cast<std::size_t>(number(0, 5))];
        f.cursor_row = row;
        f.cursor_column = left;
        break;
      }
      case 5:
        // Only the position changes here, so a visible cursor may have to move while every cell
        // stays as it is.
        f.cursor_row = row;
        f.cursor_column = right;
        break;
      case 6:  // scattered cells: short gaps of unchanged cells in other colours
        for (int k = 0; k < 6; ++k)
          put(f, row, std::min(left + number(0, 8), 80), text(1), number(0, 1) == 0 ? attribute() : 0x07);
        break;
      default:
        // The flag flips in about one change of eighty. It alters the look of the whole screen at
        // once, and tests that compare colours set it back to false.
        if (number(0, 9) == 0) f.mono = !f.mono;
        else put(f, row, left, text(std::min(right - left + 1, 3)), attribute());
    }
  }

 private:
  // Both ends are included, and `low` must not exceed `high`.
  int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  std::uint8_t attribute() {
    constexpr std::array<std::uint8_t, 10> kCommon = {0x07, 0x17, 0x70, 0x1F, 0x0F, 0x30, 0x4E, 0x08, 0x7F, 0x00};
    // Two times in three a common attribute is taken, so neighbouring runs often share colours and
    // the renderer's shortcuts get used; otherwise it is any of the 256 values, blink included.
    if (number(0, 2) != 0) return kCommon[static_cast<std::size_t>(number(0, 9))];
    return static_cast<std::uint8_t>(number(0, 255));
  }
  std::string text(int length) {
    // About a quarter of the characters are any byte, 0x00 and 0xFF included, three in twenty are
    // spaces, and the rest are mostly lower-case letters.
    std::string s;
    for (int i = 0; i < length; ++i)
      s += static_cast<char>(number(0, 3) == 0 ? number(0, 255) : number(0, 4) == 0 ? ' ' : number('a', 'z'));
    return s;
  }
  // All choices draw from this one sequence, so adding or removing a draw changes every screen
  // after it.
  std::mt19937 rng_;
};

// ---- Tests

struct CapsCase {
  const char* name;
  TerminalCaps caps;
};

TEST(RenderTest, FullRepaintClearsThenWritesColoursBlueGreenRedSwapped) {
  Frame frame = blank_frame();
  put(frame, 1, 1, "A", 0x1C);  // bright red on blue
  put(frame, 1, 2, "B", 0x8E);  // blinking yellow on black
  put(frame, 1, 3, "C", 0x06);  // brown: blink must go off
  put(frame, 1, 4, "D", 0x03);  // cyan: only the foreground changes
  struct Case {
    Color color;
    std::vector<std::string> expected;
  };
  // Attributes are sent only where they differ from the last ones. In Ansi8, B is bright like A,
  // so bold is not repeated. C has to drop blink, which is done with a reset, so its colours are
  // all stated again although the background stays black.
  const std::vector<Case> cases = {
      {Color::Ansi16, {"\x1b[91;44mA", "\x1b[5;93;40mB", "\x1b[0;33;40mC", "\x1b[36mD"}},
      {Color::Ansi8, {"\x1b[1;31;44mA", "\x1b[5;33;40mB", "\x1b[0;33;40mC", "\x1b[36mD"}},
      {Color::TrueColor,
       {"\x1b[38;2;255;85;85;48;2;0;0;170mA", "\x1b[5;38;2;255;255;85;48;2;0;0;0mB",
        "\x1b[0;38;2;170;85;0;48;2;0;0;0mC", "\x1b[38;2;0;170;170mD"}},
  };
  for (const Case& c : cases) {
    const std::string out = render(nullptr, frame, {.color = c.color});
    // The reset comes before the clear, so the screen is erased in the default colours and not in
    // whatever was set before.
    EXPECT_TRUE(out.starts_with("\x1b[?25l\x1b[0m\x1b[H\x1b[2J")) << out;
    std::size_t at = 0;
    for (const std::string& piece : c.expected) {
      const std::size_t found = out.find(piece, at);
      EXPECT_NE(found, std::string::npos) << static_cast<int>(c.color) << ": " << piece;
      // Each search starts at the previous hit, which enforces the order. After a miss the
      // position stays, so the later pieces are still checked.
      at = found == std::string::npos ? at : found;
    }
    EXPECT_TRUE(out.ends_with("\x1b[0m")) << "the SGR is left at the default";
    ReplayTerminal term(80, true, true);
    replay(term, out);
    expect_shows(term, frame, c.color);
  }
}

TEST(RenderTest, UnchangedFrameWritesNothing) {
  ScreenGenerator generator(7);
  for (const Color color : {Color::Mono, Color::Ansi8, Color::Ansi16, Color::TrueColor})
    for (const std::uint16_t shape : {0x2000, 0x0607}) {
      Frame frame = generator.frame();
      // The generator may have picked any shape, so it is fixed here to cover both a hidden and a
      // visible cursor in each colour mode.
      frame.cursor_shape = shape;
      EXPECT_EQ(render(&frame, frame, {.color = color, .utf8 = false}), "");
      EXPECT_EQ(render(&frame, frame, {.color = color}), "");
    }
}

TEST(RenderTest, SingleCellChangeMovesWritesAndRestoresCursor) {
  Frame before = blank_frame();
  Frame after = before;
  put(after, 10, 40, "Y", 0x07);
  // Each output starts and ends at the default attributes, so the colours are named even though
  // the neighbouring cells have the same ones.
  EXPECT_EQ(render(&before, after, {}), "\x1b[10;40H\x1b[37;40mY\x1b[0m");

  before.cursor_shape = after.cursor_shape = 0x0607;
  before.cursor_row = after.cursor_row = 3;
  before.cursor_column = after.cursor_column = 5;
  // A visible cursor is hidden while the cell is written, then put back at 3,5 and shown again, so
  // it is not seen jumping.
  EXPECT_EQ(render(&before, after, {}), "\x1b[?25l\x1b[10;40H\x1b[37;40mY\x1b[0m\x1b[3;5H\x1b[?25h");
}

// A character typed where the cursor stands is written there and carries the cursor along:
// nothing to hide, nothing to move.
TEST(RenderTest, TextWrittenAtTheCursorNeitherHidesNorMovesIt) {
  Frame before = blank_frame();
  put(before, 5, 3, "ab", 0x1F);
  before.cursor_shape = 0x0607;
  before.cursor_row = 5;
  before.cursor_column = 5;
  Frame after = before;
  put(after, 5, 5, "x", 0x1F);
  // Writing "x" in column 5 leaves the terminal's cursor in column 6, just where the new frame
  // wants it.
  after.cursor_column = 6;
  EXPECT_EQ(render(&before, after, {}), "\x1b[97;44mx\x1b[0m");

  // Replaying both frames shows that the short output works: the full repaint has to leave the
  // cursor at 5,5, because the difference contains no move.
  ReplayTerminal term(80, true, true);
  replay(term, render(nullptr, before, {}));
  replay(term, render(&before, after, {}));
  expect_shows(term, after, Color::Ansi16);
  expect_cursor(term, after);
}

TEST(RenderTest, CursorShapeAndVisibilityOnlyWhenTheyChange) {
  struct Case {
    std::uint16_t from_shape;
    int from_row, from_column;
    std::uint16_t to_shape;
    int to_row, to_column;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {0x0607, 3, 5, 0x0607, 4, 7, "\x1b[4;7H"},
      {0x0607, 3, 5, 0x0707, 3, 5, ""},          // both underlines
      {0x0607, 3, 5, 0x0007, 3, 5, "\x1b[1 q"},  // insert to overwrite: block
      {0x2000, 3, 5, 0x0607, 3, 5, "\x1b[3 q\x1b[3;5H\x1b[?25h"},
      {0x0607, 3, 5, 0x2000, 3, 5, "\x1b[?25l"},
      {0x0607, 3, 5, 0x0706, 3, 5, "\x1b[?25l"},  // start below end hides it
      {0x2000, 3, 5, 0x2000, 9, 9, ""},           // a hidden cursor is not moved
  };
  for (const Case& c : cases) {
    // Both frames have the same cells, so whatever comes out is about the cursor. When one
    // appears, its shape and place are set before it is shown.
    Frame before = blank_frame();
    Frame after = before;
    before.cursor_shape = c.from_shape;
    before.cursor_row = c.from_row;
    before.cursor_column = c.from_column;
    after.cursor_shape = c.to_shape;
    after.cursor_row = c.to_row;
    after.cursor_column = c.to_column;
    EXPECT_EQ(render(&before, after, {}), c.expected) << std::hex << c.from_shape << " -> " << c.to_shape;
  }
}

// The dialer's Down key: the bar leaves one row and lands on the next; only attributes change.
TEST(RenderTest, HighlightMoveOverTwoRowsIsShortAndExact) {
  struct Colours {
    std::uint8_t list, bar;
  };
  // The first pair differs only in the background, the others in the foreground too, so a shortcut
  // that holds for one pair need not hold for the rest.
  for (const Colours colours : {Colours{0x17, 0x07}, Colours{0x1F, 0x70}, Colours{0x07, 0x70}})
    for (const Color color : {Color::Ansi16, Color::Ansi8}) {
      Frame before = blank_frame(colours.list);
      put(before, 1, 1, std::string(80, ' '), 0x70);
      put(before, 1, 3, "Telvanto telephone directory", 0x70);
      for (int row = 2; row <= 24; ++row)
        put(before, row, 1, "Miller, Anne   555-01" + std::to_string(row + 10), colours.list);
      put(before, 25, 1, std::string(80, ' '), 0x70);
      put(before, 25, 1, "F1 Help  F2 Edit  F3 New  F5 Timer  F10 Quit", 0x70);
      paint(before, 6, 1, 80, colours.bar);
      Frame after = before;
      paint(after, 6, 1, 80, colours.list);
      paint(after, 7, 1, 80, colours.bar);

      const TerminalCaps caps{.color = color};
      ReplayTerminal term(80, true, true);
      replay(term, render(nullptr, before, caps));
      const std::string out = render(&before, after, caps);
      // The change touches 160 cells, so rewriting them all would break the limit on text alone.
      // Each row has 23 characters and 57 blanks; erasing the blanks leaves 46 characters and 74
      // bytes for the sequences.
      EXPECT_LE(out.size(), 120u) << out;
      replay(term, out);
      expect_shows(term, after, color);
    }
}

// Random screens and random changes, replayed frame after frame on one terminal model, must
// show exactly the frames: this catches wrong skips, wrong erases and wrong SGR state.
TEST(RenderTest, RandomChangesReplayToTheFrames) {
  const std::vector<CapsCase> cases = {
      {"ansi16", {}},
      {"ansi8", {.color = Color::Ansi8}},
      {"truecolor", {.color = Color::TrueColor}},
      {"no back-colour erase", {.erase_keeps_background = false}},
      {"wider terminal", {.columns = 100}},
  };
  for (const CapsCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The seed is the same for every case, so each set of abilities is tried on the same screens.
    ScreenGenerator generator(42);
    Frame shown = generator.frame();
    // Mono frames would not show the attribute's colours, which expect_shows() asks for.
    shown.mono = false;
    ReplayTerminal term(c.caps.columns, c.caps.erase_keeps_background, true);
    replay(term, render(nullptr, shown, c.caps));
    // Each frame builds on the one before, so after a failure the later comparisons would only
    // repeat it.
    for (int step = 0; step < 300 && !::testing::Test::HasFailure(); ++step) {
      Frame next = shown;
      // Makes one to four changes per step: step 0 makes one, step 3 makes four.
      for (int k = step % 4; k >= 0; --k) generator.change(next);
      next.mono = false;
      replay(term, render(&shown, next, c.caps));
      expect_shows(term, next, c.caps.color);
      expect_cursor(term, next);
      expect_outside_grid_blank(term);
      EXPECT_FALSE(term.dec);
      // The next difference must start from what the terminal shows now, so this has to follow the
      // replay.
      shown = next;
    }
  }
}

// Where the glyphs or the black-and-white look are the renderer's own choice, a frame reached
// by changes must look exactly like the same frame painted from scratch.
TEST(RenderTest, RandomChangesLookLikeAFullRepaintInMonoAndWithoutUtf8) {
  const std::vector<CapsCase> cases = {
      {"mono", {.color = Color::Mono}},
      {"ansi16 with mono frames", {}},
      {"no utf-8", {.utf8 = false}},
      {"mono, no utf-8, no back-colour erase", {.color = Color::Mono, .utf8 = false, .erase_keeps_background = false}},
  };
  for (const CapsCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenGenerator generator(99);
    Frame shown = generator.frame();
    ReplayTerminal term(80, c.caps.erase_keeps_background, c.caps.utf8);
    replay(term, render(nullptr, shown, c.caps));
    for (int step = 0; step < 300 && !::testing::Test::HasFailure(); ++step) {
      Frame next = shown;
      // The mono flag is left as the generator sets it, so switches between colour and
      // black-and-white happen along the way.
      for (int k = step % 4; k >= 0; --k) generator.change(next);
      replay(term, render(&shown, next, c.caps));
      // The reference is a new model given a full repaint, so this test finds differences between
      // the two ways of drawing, not a look that is wrong in both.
      ReplayTerminal fresh(80, c.caps.erase_keeps_background, c.caps.utf8);
      replay(fresh, render(nullptr, next, c.caps));
      expect_same_screen(term, fresh);
      expect_cursor(term, next);
      EXPECT_FALSE(term.dec);
      if (c.caps.color == Color::Mono) {
        EXPECT_FALSE(term.saw_color);
      }
      shown = next;
    }
  }
}

TEST(RenderTest, WithoutUtf8BoxDrawingUsesDecLinesAndNothingAbove0x7F) {
  Frame frame = blank_frame();
  // Lays out all byte values, 64 to a row: 0xC9 is 201, so it lands on row 4, column 10. The
  // lambda below uses the same sum to find them again.
  for (int byte = 0; byte < 256; ++byte) put(frame, 1 + byte / 64, 1 + byte % 64, std::string(1, char(byte)), 0x07);
  const std::string out = render(nullptr, frame, {.utf8 = false});
  for (const char c : out) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
  ReplayTerminal term(80, true, false);
  replay(term, out);
  EXPECT_FALSE(term.dec) << "ends in the ASCII set";
  const auto shown = [&](std::uint8_t byte) { return term.at(1 + byte / 64, 1 + byte % 64).ch; };
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  };
  // Double lines fall back to single ones, so 0xC9 and 0xDA give the same corner. The letter q is
  // included because the line-drawing set uses its code for the horizontal line, so it shows
  // correctly only after a switch back to ASCII.
  for (const Case c : {Case{0xDA, U'┌'}, Case{0xC9, U'┌'}, Case{0xBF, U'┐'}, Case{0xC0, U'└'}, Case{0xD9, U'┘'},
                       Case{0xBC, U'┘'}, Case{0xC4, U'─'}, Case{0xCD, U'─'}, Case{0xB3, U'│'}, Case{0xBA, U'│'},
                       Case{0xC5, U'┼'}, Case{0xB1, U'▒'}, Case{'A', U'A'}, Case{'q', U'q'}, Case{' ', U' '}})
    EXPECT_EQ(shown(c.byte), c.glyph) << std::hex << int(c.byte);
  for (int byte = 1; byte < 0xFF; ++byte)  // 0xFF is the PC's no-break space
    if (byte != ' ') {
      EXPECT_NE(shown(static_cast<std::uint8_t>(byte)), U' ') << "a glyph becomes a blank: " << std::hex << byte;
    }
}

TEST(RenderTest, MonoShowsNoColoursButKeepsTheBarDistinct) {
  // Black-and-white can come from the terminal or from the frame; both ways must look the same,
  // even when the terminal has colours.
  for (const CapsCase& c : {CapsCase{"mono caps", {.color = Color::Mono}}, CapsCase{"mono frame", {}}}) {
    SCOPED_TRACE(c.name);
    const std::array<std::uint8_t, 7> attributes = {0x07, 0x17, 0x70, 0x0F, 0x87, 0x1F, 0x08};
    Frame frame = blank_frame();
    frame.mono = true;
    for (std::size_t i = 0; i < attributes.size(); ++i) put(frame, 1, 1 + static_cast<int>(i), "X", attributes[i]);
    ReplayTerminal term(80, true, true);
    replay(term, render(nullptr, frame, c.caps));
    EXPECT_FALSE(term.saw_color);
    // Column n shows attributes[n - 1], so look(3) is 0x70 and look(7) is 0x08. The pairs further
    // down are these column numbers too, and they must differ in bold or reverse; a difference in
    // dim or blink alone is not enough.
    const auto look = [&](int column) { return term.at(1, column); };
    EXPECT_FALSE(look(1).bold || look(1).reverse || look(1).blink) << "grey on black is plain";
    EXPECT_TRUE(look(3).reverse) << "black on grey";
    EXPECT_TRUE(look(4).bold) << "bright white";
    EXPECT_TRUE(look(5).blink);
    EXPECT_TRUE(look(7).dim && !look(7).bold) << "the shadow, dark grey on black, is faint";
    // List rows against the bar colours the dialer is set up with: none may look alike.
    for (const auto& [a, b] : {std::pair{1, 2}, std::pair{2, 3}, std::pair{1, 3}, std::pair{6, 3}, std::pair{4, 6}})
      EXPECT_FALSE(look(a).bold == look(b).bold && look(a).reverse == look(b).reverse)
          << std::hex << int(attributes[a - 1]) << " vs " << int(attributes[b - 1]);
  }
}

}  // namespace
