#pragma once
// Ending the program from anywhere: unsaved work is rescued, then the terminal given back.
#include <string>

// Called once when the program is made to end before its normal end (the terminal hung
// up, a signal, a fatal error). Puts unsaved work somewhere safe; returns a line to show
// the user once the terminal is back (empty: nothing to say). Registered by the program.
using RescueHook = std::string (*)();
void platform_set_rescue(RescueHook hook);

[[noreturn]] void platform_exit(int code);

// Ends the program by the signal that was sent to end it.
[[noreturn]] void platform_end_by_signal(int sig);
