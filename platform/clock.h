#pragma once
// Clocks of the PC: the BIOS tick count, a millisecond clock from program start,
// and the local date and time. Reading a clock is a poll: it lets the frame out and
// gives the processor back for a moment, since programs read clocks in busy waits.
#include <cstdint>

struct LocalTime {
  int year, month, day;        // 4-digit year, 1-12, 1-31
  int hour, minute, second;    // 0-23, 0-59, 0-59
  int hundredths;
};

std::uint16_t clock_bios_ticks();     // ~18.2 a second, low 16 bits
std::uint32_t clock_millis();         // milliseconds since the program started
LocalTime clock_local_time();
// The program starts now (a new host: the headless double's virtual clock starts at 0).
void clock_restart();

// Waits `ms` on the millisecond clock asleep: the frame goes out, then the program blocks
// until the time is up. What is typed meanwhile stays for later reads.
void clock_sleep_ms(std::uint32_t ms);
// Sleeps until the local time's second changes or until input (a key, the mouse) arrives.
void clock_sleep_to_next_second();
