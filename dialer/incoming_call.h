#pragma once
// Incoming calls behind every wait for input, whatever box is open: the caller on the title
// bar's free end (the matching entry's name, else the number, else the reported name, else
// "Private" or "Unknown", or "RING" while no report has come), cleared when the rings stop,
// and a record of each call in telvanto.log with the time of its first RING. The call is
// never answered: the user answers the telephone.
#include <string>
#include <string_view>

#include "dialer/shown_name.h"

// Reads what the modem sent (run behind every wait: input_serve_behind_waits; a dial takes
// it away while it reads the modem's answers itself).
void serve_incoming_calls();
// While the list is what the user looks at (the directory screen's own wait), a caller whose
// entry is known takes the bar; behind a box the bar stays where the user left it.
void let_callers_take_the_bar(bool allowed);
// True once when a caller's entry should take the bar; its index is then in `entry`.
bool take_caller_bar_move(int& entry);

// Takes what the line (one other than the Hayes modem) reports of a caller: shown, matched
// to the directory and logged as a caller the modem reports. True as serve_incoming_call.
bool serve_line_caller(int& entry);

// The entry under which the caller is shown: the first that holds the reported number, as
// number_match.h compares numbers; -1 for none.
int caller_entry(std::string_view reported_digits);
