#pragma once
// The settings as both programs show them: the video mode they choose first, and a record's
// colours, outline and shadow handed to the theme.
#include "config/settings/config_record.h"

// 3 colour, else 2 black and white; else the two-line message and the program ends (exit code 0).
int choose_video_mode();
// Whether the last video-mode choice gave colour (mode 3).
bool config_colour_mode();

// Gives the theme the record's eight colours (not the outline and the shadow).
void apply_theme_colours(const ConfigRecord& r);
// Gives the theme the record's outline and shadow.
void apply_theme_outline_and_shadow(const ConfigRecord& r);
