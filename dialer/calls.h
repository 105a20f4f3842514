#pragma once
// The dialer's use of the modem: its settings from the configuration, the modem start and
// the port's close, dialing an entry and timing a call on it.
#include <string>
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
// A byte from the modem that the watch for callers read between dials: the answers the
// modem still owed to the init string may be among its lines.
void modem_byte_between_dials(char byte);
struct DirectoryLine;

// The entry's name as a call on it is logged: the first 39 columns without their digits, in
// the log's encoding.
std::string entry_name_in_log(const DirectoryLine& entry);

// Times a call on the entry and logs it; none (a blank row) times an empty entry.
void time_call_on(const DirectoryLine* entry);
