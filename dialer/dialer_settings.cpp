/*
 * Owns the settings record, lends it out by reference and applies the theme only after a
 * successful read.
 */
#include "dialer/dialer_settings.h"

#include "config/look/video_and_theme.h"
#include "config/settings/config_file.h"
#include "platform/pc/console.h"

namespace {

ConfigRecord record = config_defaults();

}  // namespace

ConfigRecord& dialer_config() { return record; }

void load_config() {
  choose_video_mode();
  // The record is filled in place, so references already handed out see the new values.
  if (!read_config_file(record)) {
    console_write("can't find configuration file");
    return;
  }
  if (config_colour_mode()) apply_theme_colours(record);
  apply_theme_outline_and_shadow(record);
}
