#pragma once
// tvconfig.dat, the video-mode choice both programs make first, and the dialer's loader,
// which hands the stored settings to the theme.
#include <string>

#include "config/config_record.h"

inline constexpr const char* kConfigFileName = "tvconfig.dat";

// Where both programs read and write the settings: tvconfig.dat in the current folder when
// there is one (of any kind), else tvconfig.dat in the user's config folder
// (~/.config/telvanto), else (no HOME, or a config folder that is not the user's own) the
// current folder's.
std::string config_file_path();
// Why the user's config folder was passed over for the current folder, or "" when it was not.
std::string config_folder_refusal();

// 3 colour, else 2 black and white; else the two-line message and the program ends (exit code 0).
int choose_video_mode();
// Whether the last video-mode choice gave colour (mode 3).
bool config_colour_mode();

// The dialer's one record; config_defaults() until a file has been read.
ConfigRecord& dialer_config();

// Gives the theme the record's eight colours (not the outline and the shadow).
void apply_theme_colours(const ConfigRecord& r);

// Chooses the video mode again, reads tvconfig.dat into the dialer's record and gives the
// theme its colours (colour mode only), outline and shadow. A missing file writes
// "can't find configuration file" and keeps everything as it was.
void load_config();

// Reads config_file_path() into the record; false, leaving the record as it was, when the
// file cannot be opened or is not exactly one record long.
bool read_config_file(ConfigRecord& record);

// Replaces the content of config_file_path(), making the user's config folder when it
// is the one and missing (file_replace: a failure never destroys the old file, a
// link stays a link). False when it could not be written; a read-only tvconfig.dat is not.
bool write_config_file(const ConfigRecord& record);
