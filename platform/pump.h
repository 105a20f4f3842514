#pragma once
// Moves input from the host into the key queue and the mouse driver, and frames from the
// cell memory to the host. Every platform poll goes through here.

// Read whatever has arrived, without waiting. Also lets a frame out when the program has
// been busy for more than ~16 ms.
void pump_input();

// Nothing is pending for the caller: let the frame out, then block on the input for at most
// max_wait_ms (shorter while an Esc sequence waits for its end). Returns at once when
// input arrives.
void pump_idle(int max_wait_ms);

// Push the cell memory to the host now if it changed since the last frame.
void pump_flush_frame();

// Forget the host's picture (after a mode change or SIGWINCH): the next frame is full.
void pump_invalidate_frame();

// Key decoder's Esc delay in ms (ESCDELAY overrides the 25 ms default).
int pump_escape_delay_ms();
