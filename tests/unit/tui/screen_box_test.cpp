// Text screen services and the box module on the headless cell memory: the attribute
// formula, teletype output with wrap and scroll, saved regions byte for byte, outlines,
// paint, fill and clear.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/pc/video.h"
#include "tui/box.h"
#include "tui/screen.h"

namespace {

// Every cell different: characters cycle through the letters, attributes through 0x11-0xFF.
void paint_pattern() {
  auto& cells = video_cells();
  // Cells are pairs of bytes, character then attribute, so i / 2 is the cell's number. The letters
  // repeat after 26 cells and the attributes after 238, the pair after 3094, which is more than
  // the 2000 cells of the screen.
  for (std::size_t i = 0; i < cells.size(); i += 2) {
    // Letters only, never a blank, which lets tests recognise a cleared cell by its blank.
    cells[i] = static_cast<std::uint8_t>('A' + (i / 2) % 26);
    cells[i + 1] = static_cast<std::uint8_t>(0x11 + (i / 2) % 0xEE);
  }
}

std::string chars(int row, int left, int right) {
  std::string text;
  for (int column = left; column <= right; ++column) text += static_cast<char>(headless_char(row, column));
  return text;
}

// Starts every test from a fresh headless screen in mode 3; the tests that need special contents
// paint them first.
class ScreenBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_install();
    ASSERT_EQ(set_video_mode(3), 25);
  }
};

TEST_F(ScreenBoxTest, VideoModeResetsColoursAndPosition) {
  set_text_color(14);
  set_background_color(3);
  set_text_position(9, 9);
  EXPECT_EQ(set_video_mode(2), 25);
  EXPECT_EQ(get_text_color(), 7);
  EXPECT_EQ(get_background_color(), 0);
  EXPECT_EQ(get_text_position().row, 1);
  EXPECT_EQ(get_text_position().column, 1);
  // On a display without colour, mode 3 is refused and the row count comes back as 0.
  headless_install({.colour = false});
  EXPECT_EQ(set_video_mode(3), 0);
}

TEST_F(ScreenBoxTest, SettersReturnThePreviousValue) {
  EXPECT_EQ(set_text_color(12), 7);
  EXPECT_EQ(set_text_color(3), 12);
  EXPECT_EQ(set_background_color(5), 0);
  EXPECT_EQ(get_background_color(), 5);
  // The shape found at the start is kept and put back at the end.
  const std::uint16_t start = set_cursor_shape(0x2000);
  EXPECT_EQ(set_cursor_shape(0x0707), 0x2000);
  EXPECT_EQ(video_cursor_shape(), 0x0707);
  set_cursor_shape(start);
}

TEST_F(ScreenBoxTest, AttributeFormula) {
  struct Case {
    std::int16_t color;
    std::int32_t background;
    std::uint8_t attribute;
  };
  // Worked for 20 on 1: 20 is 16 + 4, the 16 becomes the blink bit 0x80, the background gives 0x10
  // and the colour 4, in total 0x94. For 31 on 7 the same sum is 0x80 + 0x70 + 0x0F = 0xFF.
  const Case cases[] = {
      {8, 0, 0x08},
      {20, 1, 0x94},
      {15, 7, 0x7F},
      {0, 7, 0x70},
      {31, 7, 0xFF},
      {7, 8, 0x87},  // a background of 8 or more also sets the blink bit
      {0x7FFF, 0x7FFFFFFF, 0xFF},
      {-1, -1, 0xFF},  // nonsense from a file is cut, never undefined
  };
  for (const Case& c : cases) {
    set_text_color(c.color);
    set_background_color(c.background);
    // Setting colours touches no cell, so a small strip is painted and its middle cell read back.
    box_paint(4, 10, 4, 12);
    EXPECT_EQ(headless_attr(4, 11), c.attribute) << c.color << " on " << c.background;
  }
}

TEST_F(ScreenBoxTest, OutTextWritesBytesInTheCurrentColours) {
  set_text_color(20);
  set_background_color(1);
  set_text_position(3, 5);
  // The explicit length keeps the NUL from ending the text; it takes up a cell like any other
  // byte, so four columns are used and the position goes from 5 to 9.
  out_text(std::string_view("A\0B\xB3", 4));
  EXPECT_EQ(chars(3, 5, 8), std::string("A B\xB3"));
  for (int column = 5; column <= 8; ++column) EXPECT_EQ(headless_attr(3, column), 0x94);
  EXPECT_EQ(get_text_position().row, 3);
  EXPECT_EQ(get_text_position().column, 9);
  EXPECT_EQ(video_cursor_column(), 9);  // the visible cursor follows
}

TEST_F(ScreenBoxTest, OutTextWrapsAtColumnEightyAndScrollsOnRowTwentyFive) {
  set_text_position(5, 79);
  out_text("xyz");
  EXPECT_EQ(chars(5, 79, 80), "xy");
  EXPECT_EQ(headless_char(6, 1), 'z');
  EXPECT_EQ(get_text_position().row, 6);
  EXPECT_EQ(get_text_position().column, 2);

  paint_pattern();
  // Saved before the write, since the scroll moves this row up to 24.
  const std::string row25 = headless_row(25);
  set_background_color(2);
  // Writing in the very last cell wraps to a row 26 that does not exist, so the screen moves up
  // one row and the position stays on row 25.
  set_text_position(25, 80);
  out_text("!");
  EXPECT_EQ(headless_row(24), row25.substr(0, 79) + "!");
  EXPECT_EQ(headless_row(25), std::string(80, ' '));
  // The new bottom row takes the current colours, 7 on 2, and not those of the pattern.
  EXPECT_EQ(headless_attr(25, 1), 0x27);
  EXPECT_EQ(get_text_position().row, 25);
  EXPECT_EQ(get_text_position().column, 1);
}

TEST_F(ScreenBoxTest, ClearScreenUsesTheCurrentColoursAndHomes) {
  paint_pattern();
  set_text_color(14);
  set_background_color(1);
  set_text_position(7, 7);
  clear_screen(0);
  for (int row : {1, 13, 25}) {
    EXPECT_EQ(headless_row(row), std::string(80, ' '));
    EXPECT_EQ(headless_attr(row, 80), 0x1E);
  }
  EXPECT_EQ(get_text_position().row, 1);
  EXPECT_EQ(get_text_position().column, 1);
}

TEST_F(ScreenBoxTest, SavedRegionIsByteExactAndRestoresEverything) {
  paint_pattern();
  const CellMemory before = video_cells();
  RegionHandle region = box_get(3, 10, 7, 20);
  ASSERT_TRUE(region);
  EXPECT_EQ(region->top, 3);
  EXPECT_EQ(region->left, 10);
  EXPECT_EQ(region->bottom, 7);
  EXPECT_EQ(region->right, 20);
  ASSERT_EQ(region->cells.size(), 5u * 11u * 2u);
  for (int row = 3; row <= 7; ++row)
    for (int column = 10; column <= 20; ++column) {
      // The region is stored row by row, 11 cells to a row: row 4, column 12 is at (1 * 11 + 2) *
      // 2 = 26.
      const std::size_t at = static_cast<std::size_t>(((row - 3) * 11 + (column - 10)) * 2);
      EXPECT_EQ(region->cells[at], headless_char(row, column));
      EXPECT_EQ(region->cells[at + 1], headless_attr(row, column));
    }
  EXPECT_EQ(video_cells(), before);  // saving changes nothing

  set_text_color(15);
  set_background_color(4);
  // The drawing from here on stays inside rows 3-7 and columns 10-20, so restoring that one region
  // must bring back the whole screen.
  box_clear(3, 10, 7, 20);
  box_outline(3, 10, 7, 20, 2);
  box_fill(4, 11, 6, 19, 177);
  set_text_color(8);
  box_paint(5, 12, 7, 18);
  box_restore(*region);
  EXPECT_EQ(video_cells(), before);
}

TEST_F(ScreenBoxTest, RestoringInReverseOrderGivesTheScreenBack) {
  paint_pattern();
  const CellMemory before = video_cells();
  RegionHandle first = box_get(2, 2, 10, 40);
  box_fill(2, 2, 10, 40, '1');
  // Overlaps the first rectangle in rows 5-10, columns 30-40, so it saves some of the 1s.
  // Restoring it last would put those 1s back on the screen.
  RegionHandle second = box_get(5, 30, 12, 60);
  box_fill(5, 30, 12, 60, '2');
  box_restore(*second);
  box_restore(*first);
  EXPECT_EQ(video_cells(), before);
}

TEST_F(ScreenBoxTest, OneCellRegionAtTheBottomRight) {
  paint_pattern();
  // Both corners are included, so equal corners mean one cell, here the last one of the cell
  // memory.
  RegionHandle region = box_get(25, 80, 25, 80);
  ASSERT_EQ(region->cells.size(), 2u);
  EXPECT_EQ(region->cells[0], headless_char(25, 80));
  EXPECT_EQ(region->cells[1], headless_attr(25, 80));
}

// Shapes drawn with letters: < top-left, > top-right, [ bottom-left, ] bottom-right,
// h horizontal, v vertical, . untouched interior.
struct OutlineShape {
  const char* name;
  int top, left, bottom, right;
  std::vector<std::string> rows;
};

// Where corners fall on the same cell, the top-left one wins over the others. In a single row the
// right end is the bottom-right corner, and in a single column the lower end is the bottom-left
// one.
const OutlineShape kShapes[] = {
    {"box", 5, 10, 7, 13, {"<hh>", "v..v", "[hh]"}},
    {"one row", 5, 10, 5, 14, {"<hhh]"}},
    {"one column", 5, 10, 8, 10, {"<", "v", "v", "["}},
    {"one cell", 5, 10, 5, 10, {"<"}},
};

struct OutlineStyle {
  int style;
  std::string glyphs;  // h v < > [ ]
};

const OutlineStyle kStyles[] = {
    {1, "\xC4\xB3\xDA\xBF\xC0\xD9"},
    {2, "\xCD\xBA\xC9\xBB\xC8\xBC"},
    {3, "      "},
    {0, "      "},
};

// Translates by position: < is at index 2 of the letters, so style 1 gives 0xDA. A letter not in
// the list, the untouched dot, comes back unchanged.
char glyph_for(char letter, const std::string& glyphs) {
  const std::string letters = "hv<>[]";
  const std::size_t at = letters.find(letter);
  return at == std::string::npos ? letter : glyphs[at];
}

TEST_F(ScreenBoxTest, OutlineStylesOverEveryShape) {
  for (const OutlineStyle& style : kStyles) {
    for (const OutlineShape& shape : kShapes) {
      headless_install();
      set_video_mode(3);
      set_text_color(4);
      set_background_color(2);
      // The dotted area leaves at least one cell around each shape, which spans at most rows 5-8
      // and columns 10-14, so a write outside it hits a dot.
      box_paint(4, 9, 9, 15);
      box_fill(4, 9, 9, 15, '.');
      box_outline(shape.top, shape.left, shape.bottom, shape.right, style.style);
      for (std::size_t r = 0; r < shape.rows.size(); ++r) {
        std::string expected;
        for (char letter : shape.rows[r]) expected += glyph_for(letter, style.glyphs);
        const int row = shape.top + static_cast<int>(r);
        EXPECT_EQ(chars(row, shape.left, shape.right), expected) << "style " << style.style << ", " << shape.name;
      }
      // Nothing outside the rectangle, and no attribute, changes.
      EXPECT_EQ(chars(shape.top - 1, 9, 15), ".......");
      EXPECT_EQ(headless_char(shape.top, shape.right + 1), '.');
      EXPECT_EQ(headless_char(shape.bottom + 1, shape.left), '.');
      // 0x24 is colour 4 on background 2 from box_paint; box_outline writes characters and leaves
      // the attributes as they are.
      for (int column = 9; column <= 15; ++column) EXPECT_EQ(headless_attr(shape.top, column), 0x24);
    }
  }
}

TEST_F(ScreenBoxTest, OutlineWithoutLinesErasesAnOldOutline) {
  set_text_color(1);
  set_background_color(7);
  box_paint(3, 3, 6, 8);
  box_outline(3, 3, 6, 8, 2);
  // Style 3 writes blanks over the old lines and does not skip the cells.
  box_outline(3, 3, 6, 8, 3);
  for (int row = 3; row <= 6; ++row) EXPECT_EQ(chars(row, 3, 8), "      ");
  EXPECT_EQ(headless_attr(3, 3), 0x71);
}

TEST_F(ScreenBoxTest, PaintKeepsCharactersAndFillKeepsAttributes) {
  paint_pattern();
  const CellMemory before = video_cells();
  set_text_color(8);
  set_background_color(0);
  box_paint(2, 3, 4, 6);
  // Scans one cell beyond the painted rectangle on each side, so an edge that is off by one is
  // found.
  for (int row = 1; row <= 5; ++row)
    for (int column = 2; column <= 7; ++column) {
      const bool inside = row >= 2 && row <= 4 && column >= 3 && column <= 6;
      const std::size_t at = static_cast<std::size_t>(((row - 1) * 80 + column - 1) * 2);
      EXPECT_EQ(headless_char(row, column), before[at]);
      EXPECT_EQ(headless_attr(row, column), inside ? 0x08 : before[at + 1]);
    }

  // A second snapshot, because the paint above changed attributes that the fill must now keep.
  const CellMemory painted = video_cells();
  box_fill(1, 1, 25, 80, 0x1B1);  // only the low byte counts: 177, the medium shade
  for (std::size_t i = 0; i < painted.size(); i += 2) {
    EXPECT_EQ(video_cells()[i], 177);
    EXPECT_EQ(video_cells()[i + 1], painted[i + 1]);
  }
}

TEST_F(ScreenBoxTest, EmptyRectanglesWriteNothing) {
  paint_pattern();
  const CellMemory before = video_cells();
  // Here the bottom lies above the top; the next two calls have the right edge left of the left
  // one, and the last has the rows reversed again.
  box_paint(5, 5, 4, 9);
  box_fill(5, 9, 5, 5, '#');
  box_outline(5, 9, 5, 5, 1);
  box_outline(6, 5, 5, 9, 1);
  EXPECT_EQ(video_cells(), before);
}

TEST_F(ScreenBoxTest, ClearWritesBlanksThroughTheTextOutput) {
  paint_pattern();
  set_text_color(0);
  set_background_color(7);
  box_clear(10, 20, 12, 29);
  for (int row = 10; row <= 12; ++row) {
    EXPECT_EQ(chars(row, 20, 29), std::string(10, ' '));
    EXPECT_EQ(headless_attr(row, 20), 0x70);
    EXPECT_EQ(headless_attr(row, 29), 0x70);
    // The neighbours still hold letters of the pattern, so a blank there would mean the clearing
    // ran past its edge.
    EXPECT_NE(headless_char(row, 19), ' ');
    EXPECT_NE(headless_char(row, 30), ' ');
  }
  EXPECT_NE(headless_char(13, 20), ' ');
  EXPECT_EQ(get_text_position().row, 12);  // left after the last blank
  EXPECT_EQ(get_text_position().column, 30);
}

}  // namespace
