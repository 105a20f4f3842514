#pragma once
// The dialer's settings: its one record, and the load that reads tvconfig.dat into it and
// hands it to the screen.
#include "config/settings/config_record.h"

// The dialer's one record; config_defaults() until a file has been read.
ConfigRecord& dialer_config();

// Chooses the video mode again, reads tvconfig.dat into the dialer's record and gives the
// theme its colours (colour mode only), outline and shadow. A missing file writes
// "can't find configuration file" and keeps everything as it was.
void load_config();
