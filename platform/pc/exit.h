#pragma once
// Ending the program from anywhere: unsaved work is rescued, then the terminal given back.
#include <string>

// Called once when the program is made to end before its normal end (the terminal hung
// up, a signal, a fatal error). Puts unsaved work somewhere safe; returns a line to show
// the user once the terminal is back (empty: nothing to say). Registered by the program.
using RescueHook = std::string (*)();
void platform_set_rescue(RescueHook hook);

// While a telephone call is up: the routine that hangs the line up. Run first by every
// ending before the program's normal end, so no modem stays off hook; nullptr when no call is up.
using LineHangUp = void (*)();
void platform_set_line_hang_up(LineHangUp hang_up);

// The program is ending early (hanging up, rescuing, giving the terminal back): no further
// input is taken and no second ending starts.
bool platform_ending();

[[noreturn]] void platform_exit(int code);

// Ends the program by the signal that was sent to end it.
[[noreturn]] void platform_end_by_signal(int sig);
