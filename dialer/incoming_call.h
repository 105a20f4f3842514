#pragma once
// Incoming calls behind every wait for input, whatever box is open: the caller on the title
// bar's free end (the matching entry's name, else the number, else the reported name, else
// "Private" or "Unknown", or "RING" while no report has come), cleared when the rings stop,
// and a record of each call in telvanto.log with the time of its first RING. The call is
// never answered: the user answers the telephone.
#include <string>
#include <string_view>

// Reads what the modem sent (run behind every wait: input_serve_behind_waits). Nothing is
// read while a dial reads the modem's answers itself.
void serve_incoming_calls();
// While the list is what the user looks at (the directory screen's own wait), a caller whose
// entry is known takes the bar; behind a box the bar stays where the user left it.
void let_callers_take_the_bar(bool allowed);
// True once when a caller's entry should take the bar; its index is then in `entry`.
bool take_caller_bar_move(int& entry);

// While a dial is up the modem's lines are its answers, not a caller's.
class IncomingCallsPaused {
 public:
  IncomingCallsPaused();
  ~IncomingCallsPaused();
  IncomingCallsPaused(const IncomingCallsPaused&) = delete;
  IncomingCallsPaused& operator=(const IncomingCallsPaused&) = delete;

 private:
  bool before_;
};
// While a timed call's record is open in the log, an incoming call's record waits for its end.
class IncomingLogHeld {
 public:
  IncomingLogHeld();
  ~IncomingLogHeld();
  IncomingLogHeld(const IncomingLogHeld&) = delete;
  IncomingLogHeld& operator=(const IncomingLogHeld&) = delete;
};

// The entry under which the caller is shown: the first whose digits match the reported
// number, -1 for none.
int caller_entry(std::string_view reported_digits);

// A line's name for the title bar: its text before the first digit, without the blanks and
// brackets around it.
std::string shown_name(std::string_view line);
