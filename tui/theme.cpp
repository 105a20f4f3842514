/*
 * Keeps one settings record for the whole program: the setters overwrite single fields, unchecked
 * and without redrawing anything, and readers share the same object by reference.
 */
#include "tui/theme.h"

namespace {
// Constant-initialized, so it is valid even during other files' static initialization.
Theme theme = kInitialTheme;
}  // namespace

void theme_set_outline(std::int16_t style) { theme.outline_style = style; }
void theme_set_shadow(std::int16_t flag) { theme.shadow_on = flag; }
void theme_set_menu_background(std::int32_t color) { theme.menu_background = color; }
void theme_set_border_color(std::int16_t color) { theme.border_color = color; }
void theme_set_title_color(std::int16_t color) { theme.title_color = color; }
void theme_set_text_color(std::int16_t color) { theme.text_color = color; }
void theme_set_prompt_color(std::int16_t color) { theme.prompt_color = color; }
void theme_set_hot_letter_color(std::int16_t color) { theme.hot_letter_color = color; }
void theme_set_highlight_text_color(std::int16_t color) { theme.highlight_text_color = color; }
void theme_set_highlight_background(std::int32_t color) { theme.highlight_background = color; }

// A held reference shows later setter calls; copy the struct to keep a snapshot.
const Theme& theme_current() { return theme; }
// Assigns in place, so references from theme_current() stay valid and see the initial values.
void theme_reset() { theme = kInitialTheme; }
