#pragma once
// Clocks of the PC: the BIOS tick count, a millisecond clock from program start,
// and the local date and time. Reading a clock is a poll: it takes input in, and a loop
// that reads clocks and does not wait otherwise gets the processor taken from it for a
// moment, since programs read clocks in busy waits. The time of day is shown to the
// second: after it was read, the next wait for input ends when the second changes.
#include <cstdint>

#include "platform/time_of_day.h"

std::uint16_t clock_bios_ticks();     // ~18.2 a second, low 16 bits
std::uint32_t clock_millis();         // milliseconds since the program started
LocalTime clock_local_time();
// The program starts now (a new host: the headless double's virtual clock starts at 0).
void clock_restart();
