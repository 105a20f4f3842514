#pragma once
// Waits measured on the millisecond clock.

// Busy wait of `seconds`: returns when the clock has passed the target (whole milliseconds).
void pause_seconds(double seconds);
