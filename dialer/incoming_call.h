#pragma once
// Incoming calls while the directory screen waits: the caller on the title bar's free end
// (the matching entry's name, else the number, else "Private" or "Unknown", or "RING"
// while no report has come), cleared when the rings stop, and a record of each call in
// telvanto.log. The call is never answered: the user answers the telephone.
#include <string>
#include <string_view>

// Reads what the modem sent. True when the bar should move to the caller's entry, whose
// index is then in `entry`.
bool serve_incoming_call(int& entry);

// The entry under which the caller is shown: the first that holds the reported number, as
// number_match.h compares numbers; -1 for none.
int caller_entry(std::string_view reported_digits);

// A line's name for the title bar: its text before the first digit, without the blanks and
// brackets around it.
std::string shown_name(std::string_view line);
