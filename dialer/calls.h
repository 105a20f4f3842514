#pragma once
// The dialer's use of the modem: its settings from the configuration, the modem start and
// the port's close, dialing an entry and timing a call on it.
#include <string_view>

#include "modem/dialing.h"

// The modem settings of the dialer's configuration record, as they stand now.
ModemSettings dialer_modem_settings();

// Opens the configured port and sends the init string (start-up, and after tvconfig).
void start_modem();
// Closes the port of the configuration in force (before tvconfig's new one is read; exit).
void stop_modem();

// Dials the line (80 characters) behind the dialing box; while it is open, the modem's
// latest answer shows at the right end of the title bar.
void dial_directory_line(std::string_view line);
struct DirectoryLine;

// Times a call on the entry and logs it; none (a blank row) times an empty entry.
void time_call_on(const DirectoryLine* entry);
