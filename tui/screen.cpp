#include "tui/screen.h"

#include <algorithm>

#include "platform/pc/video.h"

namespace {

std::int16_t text_color = 7;
std::int32_t background_color = 0;

std::size_t cell_offset(int row, int column) {
  return static_cast<std::size_t>(((row - 1) * kScreenColumns + (column - 1)) * 2);
}

// Puts one character at the text position and moves on like the BIOS teletype.
// A zero byte shows as a blank.
std::uint8_t cell_character(std::uint8_t character) { return character == 0 ? ' ' : character; }

void put_char(std::uint8_t character, std::uint8_t attribute) {
  int row = video_cursor_row();
  int column = video_cursor_column();
  auto& cells = video_cells();
  const std::size_t offset = cell_offset(row, column);
  cells[offset] = cell_character(character);
  cells[offset + 1] = attribute;
  if (++column > kScreenColumns) {
    column = 1;
    if (++row > kScreenRows) {
      video_scroll_up(attribute);
      row = kScreenRows;
    }
  }
  video_set_cursor(row, column);
}

}  // namespace

std::int16_t set_video_mode(std::int16_t mode) {
  const int rows = video_set_mode(mode);
  text_color = 7;
  background_color = 0;
  video_set_cursor(1, 1);
  return static_cast<std::int16_t>(rows);
}

void clear_screen(int) {
  const std::uint8_t attribute = current_attribute();
  auto& cells = video_cells();
  for (std::size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = ' ';
    cells[i + 1] = attribute;
  }
  video_set_cursor(1, 1);
}

void set_text_position(int row, int column) { video_set_cursor(row, column); }

TextPosition get_text_position() {
  return {static_cast<std::int16_t>(video_cursor_row()), static_cast<std::int16_t>(video_cursor_column())};
}

// The characters short of the row's last column go straight into the cells; the one that
// reaches it goes the teletype's way, which wraps and scrolls: screens are drawn by many
// short texts, and a call or two per character was most of their cost.
void out_text(std::string_view text) {
  const std::uint8_t attribute = current_attribute();
  auto& cells = video_cells();
  while (!text.empty()) {
    const int row = video_cursor_row();
    const int column = video_cursor_column();
    const std::size_t fits = std::min(text.size(), static_cast<std::size_t>(std::max(kScreenColumns - column, 0)));
    std::size_t offset = cell_offset(row, column);
    for (const char ch : text.substr(0, fits)) {
      cells[offset] = cell_character(static_cast<std::uint8_t>(ch));
      cells[offset + 1] = attribute;
      offset += 2;
    }
    if (fits > 0) video_set_cursor(row, column + static_cast<int>(fits));
    text.remove_prefix(fits);
    if (text.empty()) break;
    put_char(static_cast<std::uint8_t>(text.front()), attribute);
    text.remove_prefix(1);
  }
}

std::int16_t set_text_color(std::int16_t color) {
  const std::int16_t previous = text_color;
  text_color = color;
  return previous;
}

std::int16_t get_text_color() { return text_color; }

std::int32_t set_background_color(std::int32_t color) {
  const std::int32_t previous = background_color;
  background_color = color;
  return previous;
}

std::int32_t get_background_color() { return background_color; }

std::uint8_t current_attribute() { return text_attribute(text_color, background_color); }

std::uint16_t set_cursor_shape(std::uint16_t shape) {
  const std::uint16_t previous = video_cursor_shape();
  video_set_cursor_shape(shape);
  return previous;
}
