/*
 * Picks the video mode at start-up and hands a record's look to the theme. The mode choice leaves
 * its result in a file-local flag that config_colour_mode reads, so that answer stays false until
 * choose_video_mode has run.
 */
#include "config/look/video_and_theme.h"

#include "platform/pc/console.h"
#include "platform/pc/exit.h"
#include "tui/screen.h"
#include "tui/theme.h"

namespace {

bool colour_mode = false;

}  // namespace

int choose_video_mode() {
  if (set_video_mode(3) != 0) {
    colour_mode = true;
    return 3;
  }
  // Cleared before mode 2 is tried, so an earlier colour result cannot survive a fall back to
  // black and white.
  colour_mode = false;
  if (set_video_mode(2) != 0) return 2;
  console_write("Telvanto cannot support your video configuration\n");
  console_write("at this time. Please write author with your system specifics\n");
  platform_exit(0);
}

bool config_colour_mode() { return colour_mode; }

void apply_theme_colours(const ConfigRecord& r) {
  theme_set_menu_background(r.menu_background);
  theme_set_border_color(r.border_color);
  theme_set_title_color(r.title_color);
  theme_set_text_color(r.text_color);
  theme_set_prompt_color(r.prompt_color);
  theme_set_hot_letter_color(r.hot_letter_color);
  theme_set_highlight_text_color(r.highlight_text_color);
  theme_set_highlight_background(r.highlight_background);
}

void apply_theme_outline_and_shadow(const ConfigRecord& r) {
  theme_set_outline(r.outline_style);
  theme_set_shadow(r.shadow_on);
}
