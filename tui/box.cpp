/*
 * Works on rectangles of a text screen by reading and writing character and attribute bytes
 * straight in the cell memory. The first direct operation checks the video mode and records the
 * cell pointer and screen size in one shared record, which the address arithmetic and clipping
 * depend on. Saving and restoring copy runs of whole rows, painting and filling visit single
 * cells, and the outline walks the border. Clearing differs: it goes through the text output and
 * does not use the cell pointer.
 */
#include "tui/box.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/pc/console.h"
#include "platform/pc/exit.h"
#include "platform/pc/video.h"
#include "tui/screen.h"

namespace {

// Where the cells are and how wide a row is, found once.
struct BoxScreen {
  // Null until box_video_init has succeeded, which is how that function knows to skip the work on
  // later calls.
  std::uint8_t* cells = nullptr;
  int columns = 0;
  int rows = 0;
};

BoxScreen screen;

constexpr bool is_text_mode(std::uint8_t mode) { return mode <= 3 || mode == 7; }

struct OutlineGlyphs {
  std::uint8_t horizontal, vertical, top_left, top_right, bottom_left, bottom_right;
};
constexpr OutlineGlyphs kSingleLine{0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9};
constexpr OutlineGlyphs kDoubleLine{0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC};
constexpr OutlineGlyphs kNoLines{0x20, 0x20, 0x20, 0x20, 0x20, 0x20};

constexpr const OutlineGlyphs& outline_glyphs(int style) {
  return style == 1 ? kSingleLine : style == 2 ? kDoubleLine : kNoLines;
}

bool on_screen(int row, int column) {
  return row >= 1 && row <= screen.rows && column >= 1 && column <= screen.columns;
}

std::uint8_t* cell(int row, int column) {
  // Two bytes a cell, rows one after another: with 80 columns, row 2, column 3 lies at (1 * 80 +
  // 2) * 2 = 164. There is no range check here, so callers clip first.
  return screen.cells + (static_cast<std::ptrdiff_t>(row - 1) * screen.columns + (column - 1)) * 2;
}

// Callers keep their rectangles on the screen; cells off it are skipped rather than
// written past the cell memory.
template <typename Action>
void for_each_cell(int top, int left, int bottom, int right, Action action) {
  for (int row = std::max(top, 1); row <= std::min(bottom, screen.rows); ++row)
    for (int column = std::max(left, 1); column <= std::min(right, screen.columns); ++column) action(cell(row, column));
}

// Copies one saved row between the region and the screen, leaving out what lies off the screen.
template <typename Copy>
void for_each_row(const SavedRegion& region, Copy copy) {
  // Counts off-screen columns too, because this is the row stride of the saved cells.
  const int width = std::max(region.right - region.left + 1, 0);
  const int first = std::max<int>(region.left, 1);
  const int last = std::min<int>(region.right, screen.columns);
  for (int row = region.top; row <= region.bottom; ++row) {
    if (row < 1 || row > screen.rows || first > last) continue;
    // With left -1 and right 3 the width is 5 and the first visible column is 1, so the first
    // saved row is used from byte (0 * 5 + 2) * 2 = 4.
    const auto saved = static_cast<std::size_t>(((row - region.top) * width + (first - region.left)) * 2);
    copy(cell(row, first), saved, static_cast<std::size_t>(last - first + 1) * 2);
  }
}

}  // namespace

void box_video_init() {
  if (screen.cells != nullptr) return;
  if (!is_text_mode(video_bios_mode())) {
    console_write("BOX: not in text mode\n");
    platform_exit(0);
  }
  screen.cells = video_cells().data();
  screen.columns = std::clamp<int>(video_bios_columns(), 1, kScreenColumns);
  screen.rows = kScreenRows;
}

RegionHandle box_get(int top, int left, int bottom, int right) {
  auto region = std::make_unique<SavedRegion>();
  region->top = static_cast<std::int16_t>(top);
  region->left = static_cast<std::int16_t>(left);
  region->bottom = static_cast<std::int16_t>(bottom);
  region->right = static_cast<std::int16_t>(right);
  const int rows = std::max(bottom - top + 1, 0);
  const int columns = std::max(right - left + 1, 0);
  // Sized for the full rectangle, so off-screen cells have a place and stay zero. box_restore
  // skips the same cells, so those zeros do not reach the screen.
  region->cells.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns) * 2, 0);
  box_video_init();
  for_each_row(*region, [&](const std::uint8_t* on_screen_row, std::size_t saved, std::size_t bytes) {
    std::memcpy(region->cells.data() + saved, on_screen_row, bytes);
  });
  return region;
}

void box_restore(const SavedRegion& region) {
  box_video_init();
  for_each_row(region, [&](std::uint8_t* on_screen_row, std::size_t saved, std::size_t bytes) {
    std::memcpy(on_screen_row, region.cells.data() + saved, bytes);
  });
}

void box_paint(int top, int left, int bottom, int right) {
  box_video_init();
  const std::uint8_t attribute = current_attribute();
  for_each_cell(top, left, bottom, right, [attribute](std::uint8_t* c) { c[1] = attribute; });
}

void box_fill(int top, int left, int bottom, int right, int character) {
  box_video_init();
  const auto byte = static_cast<std::uint8_t>(character & 0xFF);
  for_each_cell(top, left, bottom, right, [byte](std::uint8_t* c) { c[0] = byte; });
}

// Walks the border clockwise from the top-left corner, turning at the corners; the first
// cell is written again last, as the top-left corner.
void box_outline(int top, int left, int bottom, int right, int style) {
  if (top > bottom || left > right) return;  // the walk would never reach its turns
  box_video_init();
  const OutlineGlyphs& glyphs = outline_glyphs(style);
  int row = top, column = left;
  int row_step = 0, column_step = 1;
  while (!(row_step < 0 && row < top)) {
    std::uint8_t glyph = column_step != 0 ? glyphs.horizontal : glyphs.vertical;
    // The order of these tests lets several turns happen on one cell. In a one-row box the right
    // end turns down and at once left, and the left end turns up and at once meets the top, so the
    // walk still finishes.
    if (column_step > 0 && column == right) {
      column_step = 0;
      row_step = 1;
      glyph = glyphs.top_right;
    }
    if (row_step > 0 && row == bottom) {
      row_step = 0;
      column_step = -1;
      glyph = glyphs.bottom_right;
    }
    if (column_step < 0 && column == left) {
      column_step = 0;
      row_step = -1;
      glyph = glyphs.bottom_left;
    }
    if (row_step < 0 && row == top) glyph = glyphs.top_left;
    // Only the write is skipped off the screen; the walk goes on, so the visible part of the
    // border keeps its shape.
    if (on_screen(row, column)) cell(row, column)[0] = glyph;
    row += row_step;
    column += column_step;
  }
}

void box_clear(int top, int left, int bottom, int right) {
  // A reversed column range gives an empty string: the text position is still set on each row, but
  // no blanks are written.
  const std::string blanks(static_cast<std::size_t>(std::max(right - left + 1, 0)), ' ');
  for (int row = top; row <= bottom; ++row) {
    set_text_position(row, left);
    out_text(blanks);
  }
}
