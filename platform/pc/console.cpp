#include "platform/pc/console.h"

#include "platform/pc/installed_host.h"
#include "platform/pc/video.h"

namespace {

// The BIOS teletype: writes at the cursor and keeps the cell's attribute.
void teletype(char ch) {
  int row = video_cursor_row();
  int column = video_cursor_column();
  switch (ch) {
    case '\a': host().bell(); return;
    case '\r': column = 1; break;
    case '\n':  // DOS writes text-mode stdout with CR LF
      column = 1;
      ++row;
      break;
    case '\b':
      if (column > 1) --column;
      break;
    default: {
      auto& cells = video_cells();
      cells[static_cast<std::size_t>(((row - 1) * kScreenColumns + (column - 1)) * 2)] = static_cast<std::uint8_t>(ch);
      if (++column > kScreenColumns) {
        column = 1;
        ++row;
      }
    }
  }
  if (row > kScreenRows) {
    video_scroll_up(0x07);
    row = kScreenRows;
  }
  video_set_cursor(row, column);
}

}  // namespace

void console_write(std::string_view text) {
  if (!video_owns_terminal()) {
    host().write_stdout(text);
    return;
  }
  for (char ch : text) teletype(ch);
}
