#pragma once
// Moves input from the host into the key queue and the mouse driver, and frames from the
// cell memory to the host. Every platform poll goes through here.
#include <cstdint>

// pump_idle's wait without a limit: only input, a signal or a timer ends it.
inline constexpr int kPumpUntilInput = -1;

// Read whatever has arrived, without waiting. Also lets a frame out when the program has
// been busy for more than ~16 ms.
void pump_input();

// Nothing is pending for the caller: let the frame out, then block on the input for at most
// max_wait_ms (kPumpUntilInput: no limit). The wait is shorter while an Esc sequence waits
// for its end, while the mouse driver hands out held reports, and when it reaches a time
// asked for by pump_wake_at. Returns at once when input or a signal arrives.
void pump_idle(int max_wait_ms);

// Something on the screen changes at this time (host milliseconds): a wait ends then. Kept
// until a wait without a limit has reached it; the earliest time asked for wins.
void pump_wake_at(std::uint64_t host_ms);

// Counts the waits: a caller tells from it whether its loop waited since it last looked.
unsigned pump_idle_count();

// A keyboard query: reads what has arrived without waiting (the caller idles if no key).
void pump_keyboard_query();

// A mouse query reads what has arrived but never blocks: the input layer asks the mouse
// several times per pass and then waits on the keyboard, and a block inside the press
// queries would hold up queued keys and swallow clicks made during the wait. Only a loop
// that asks the mouse alone, many times without a keyboard query, is made to idle.
void pump_mouse_query();

// Push the cell memory to the host now if it changed since the last frame.
void pump_flush_frame();

// Forget the host's picture (after a mode change or SIGWINCH): the next frame is full.
void pump_invalidate_frame();

// Key decoder's Esc delay in ms (ESCDELAY overrides the 25 ms default).
int pump_escape_delay_ms();
