#pragma once
// tvconfig.dat: where it is, and its one record read and written.
#include <string>

#include "config/settings/config_record.h"

inline constexpr const char* kConfigFileName = "tvconfig.dat";

// Where both programs read and write the settings: tvconfig.dat in the current folder when
// there is one (of any kind), else tvconfig.dat in the user's config folder
// (~/.config/telvanto), else (no HOME, or a config folder that is not the user's own) the
// current folder's.
std::string config_file_path();
// Why the user's config folder was passed over for the current folder, or "" when it was not.
std::string config_folder_refusal();

// Reads config_file_path() into the record; false, leaving the record as it was, when the
// file cannot be opened or is not exactly one record long.
bool read_config_file(ConfigRecord& record);

// Replaces the content of config_file_path(), making the user's config folder when it
// is the one and missing (file_replace: a failure never destroys the old file, a
// link stays a link). False when it could not be written; a read-only tvconfig.dat is not.
bool write_config_file(const ConfigRecord& record);
