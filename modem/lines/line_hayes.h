#pragma once
// The Hayes modem on a serial device as a line: the init string at the open, the dial
// command, the hang-up and the result lines, as the modem driver sends and reads them.
#include "modem/lines/line_kind.h"

extern const LineKind hayes_line;

// A byte the watch for callers read between dials: the answers still owed to the init
// string may be among its lines.
void hayes_line_byte_between_dials(char byte);
// Whether the modem answered none of the init string's commands before the last dial (once).
bool hayes_line_take_init_unanswered();
