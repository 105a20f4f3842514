#pragma once
// Text screen services: video mode, colours, text position and teletype-style output on the
// 80x25 cell memory. The box module writes the same cells directly.
#include <cstdint>
#include <string_view>

struct TextPosition {
  std::int16_t row, column;  // 1-based
};

// The attribute byte of text colour `color` (0-15, 16-31 blinking) on background `background`
// (0-7): foreground in bits 0-3, background in bits 4-6, blink in bit 7. Out-of-range values
// are cut to the byte, never rejected.
constexpr std::uint8_t text_attribute(std::int32_t color, std::int32_t background) {
  const auto text = static_cast<std::uint32_t>(color);
  const auto back = static_cast<std::uint32_t>(background);
  return static_cast<std::uint8_t>((text & 0x0F) | ((back | ((text & 0x10) >> 1)) << 4));
}

// 3: colour text, 2: black-and-white text, -1: the mode in force at start-up.
// Returns the row count, or 0 when the mode cannot be shown. Afterwards colour 7 on 0 at (1, 1).
std::int16_t set_video_mode(std::int16_t mode);

// Every cell a blank in the current colours; position (1, 1). Only 0 (whole screen) is used.
void clear_screen(int what);

void set_text_position(int row, int column);
TextPosition get_text_position();

// Writes exactly these bytes from the text position on in the current colours (a zero byte
// shows as a blank). Column 80 wraps to the next row; past row 25 the screen scrolls up.
void out_text(std::string_view text);

std::int16_t set_text_color(std::int16_t color);  // returns the previous colour
std::int16_t get_text_color();
std::int32_t set_background_color(std::int32_t color);  // returns the previous colour
std::int32_t get_background_color();

// The attribute of the current colours.
std::uint8_t current_attribute();

// High byte first scan line, low byte last; 0x2000 hidden. Returns the previous shape.
std::uint16_t set_cursor_shape(std::uint16_t shape);
