#pragma once
// Clocks of the PC: the BIOS tick count, a millisecond clock from program start,
// and the local date and time. Reading a clock is a poll: it takes input in, and a loop
// that reads clocks and does not wait otherwise gets the processor taken from it for a
// moment, since programs read clocks in busy waits. The time of day is shown to the
// second: after it was read, the next wait for input ends when the second changes.
#include <cstdint>

#include "platform/host/time_of_day.h"

std::uint16_t clock_bios_ticks();  // ~18.2 a second, low 16 bits
std::uint32_t clock_millis();      // milliseconds since the program started
// The same as a time stamp taken once (when a command was sent): no busy wait reads it, so
// it gives no processor time back.
std::uint32_t clock_millis_stamp();
LocalTime clock_local_time();
// Something on the screen changes when clock_millis reaches `millis` (a countdown, a note
// that goes away): the wait for input that is on then ends.
void clock_wake_at(std::uint32_t millis);
// The program starts now (a new host: the headless double's virtual clock starts at 0).
void clock_restart();

// Waits `ms` on the millisecond clock asleep: the frame goes out, then the program blocks
// until the time is up. What is typed meanwhile stays for later reads.
void clock_sleep_ms(std::uint32_t ms);
// Waits asleep, as clock_sleep_ms, until `ticks` BIOS ticks have passed: until the low 16 bits of
// the tick count are no longer below their value now + ticks, counted as passed ticks in 16
// bits, so a wrap of the count during the wait costs nothing.
void clock_sleep_ticks(int ticks);
// The same in seconds (whole milliseconds): the save box's and the time-log box's pauses.
void pause_seconds(double seconds);
