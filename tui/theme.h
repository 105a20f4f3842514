#pragma once
// The ten display settings of the boxes, menus and menu bar. Written only through the
// setters; the widgets read them every time they draw.
#include <cstdint>

struct Theme {
  std::int16_t border_color;
  std::int16_t title_color;
  std::int16_t text_color;
  std::int16_t prompt_color;
  std::int16_t highlight_text_color;
  std::int16_t hot_letter_color;
  std::int32_t menu_background;
  std::int32_t highlight_background;
  std::int16_t outline_style;  // 1 single line, 2 double line, anything else no lines
  std::int16_t shadow_on;
};

// Black on light grey in a single-line outline with a shadow; the highlight light grey on black.
inline constexpr Theme kInitialTheme{0, 0, 0, 0, 7, 15, 7, 0, 1, 1};

void theme_set_outline(std::int16_t style);
void theme_set_shadow(std::int16_t flag);
void theme_set_menu_background(std::int32_t color);
void theme_set_border_color(std::int16_t color);
void theme_set_title_color(std::int16_t color);
void theme_set_text_color(std::int16_t color);
void theme_set_prompt_color(std::int16_t color);
void theme_set_hot_letter_color(std::int16_t color);
void theme_set_highlight_text_color(std::int16_t color);
void theme_set_highlight_background(std::int32_t color);

// Read-only view for the widgets and the tests.
const Theme& theme_current();
// Back to the initial values (tests; a new program run).
void theme_reset();
