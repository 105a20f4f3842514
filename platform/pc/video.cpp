/*
 * Keeps the text screen as plain state: cells, cursor, mode and ownership of the terminal. Other
 * code writes the cells in place and nothing here draws; the pump copies this state into frames
 * for the host. Every take or release of the terminal raises a serial, which makes the pump send
 * its next frame in full.
 */
#include "platform/pc/video.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/installed_host.h"

namespace {

constexpr std::uint8_t kStartupMode = 3;  // a PC boots into 80x25 colour text
constexpr std::uint8_t kBlankAttribute = 0x07;

CellMemory cells = [] {
  CellMemory blank{};
  for (std::size_t i = 0; i < blank.size(); i += 2) {
    blank[i] = ' ';
    blank[i + 1] = kBlankAttribute;
  }
  return blank;
}();
std::uint8_t bios_mode = kStartupMode;
bool owns_terminal = false;
bool mouse_reportable = false;
unsigned mode_serial = 0;
int cursor_row = 1;
int cursor_column = 1;
std::uint16_t cursor_shape = kCursorAtStart;

void blank_cells() {
  for (std::size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = kBlankAttribute;
  }
}

}  // namespace

CellMemory& video_cells() { return cells; }
std::uint8_t video_bios_mode() { return bios_mode; }
std::uint16_t video_bios_columns() { return kScreenColumns; }
bool video_owns_terminal() { return owns_terminal; }
bool video_mouse_reportable() { return mouse_reportable; }
unsigned video_mode_serial() { return mode_serial; }

int video_set_mode(int mode) {
  if (mode == -1) {
    // A repeated -1 finds nothing owned and releases nothing twice.
    if (owns_terminal) {
      host().release();
      owns_terminal = false;
      mouse_reportable = false;
      ++mode_serial;
    }
    bios_mode = kStartupMode;
    return kScreenRows;
  }
  // Refused before any state changes: 0 means the old mode and cells still stand.
  if ((mode != 3 && mode != 2) || !host().can_show(mode)) return 0;
  mouse_reportable = host().take(mode);
  owns_terminal = true;
  ++mode_serial;
  bios_mode = static_cast<std::uint8_t>(mode);
  blank_cells();
  cursor_row = 1;
  cursor_column = 1;
  cursor_shape = kCursorAtStart;
  return kScreenRows;
}

void video_lend_terminal() {
  if (owns_terminal) host().lend();
}

void video_take_terminal_back() {
  if (!owns_terminal) return;
  mouse_reportable = host().take(bios_mode);
  // Cells and cursor are kept, so without a new serial an unchanged screen would not be sent
  // again.
  ++mode_serial;
}

void video_set_cursor(int row, int column) {
  // Row 0 becomes 1 and row 26 becomes 25, so a cell index made from the cursor stays in bounds.
  cursor_row = std::clamp(row, 1, kScreenRows);
  cursor_column = std::clamp(column, 1, kScreenColumns);
}
int video_cursor_row() { return cursor_row; }
int video_cursor_column() { return cursor_column; }
void video_set_cursor_shape(std::uint16_t shape) { cursor_shape = shape; }
std::uint16_t video_cursor_shape() { return cursor_shape; }

void video_scroll_up(std::uint8_t attribute) {
  constexpr std::size_t row_bytes = kScreenColumns * 2;
  // The ranges overlap, hence memmove; a row is 80 * 2 = 160 bytes. The cursor does not move
  // along.
  std::memmove(cells.data(), cells.data() + row_bytes, cells.size() - row_bytes);
  for (std::size_t i = cells.size() - row_bytes; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = attribute;
  }
}
