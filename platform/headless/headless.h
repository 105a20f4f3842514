#pragma once
// The headless double of the PC for tests: no terminal, a virtual clock, scripted input.
// Install it before the code under test sets a video mode. Everything the program draws
// lands in the cell memory (video_cells()), which tests read back.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/host/mouse_report.h"

struct HeadlessOptions {
  bool colour = true;  // video mode 3 can be shown
  bool mono = true;    // video mode 2 can be shown
  bool mouse = true;   // a mouse driver is present
  bool utf8 = true;
};

// Fresh state: cells, cursor, key queue, mouse driver, virtual clock at 0, no script.
void headless_install(const HeadlessOptions& options = {});

// Input that arrives the next time the program waits (blocks) for input, one step per wait:
// bytes as a terminal sends them (decoded like real terminal input), or a mouse report.
void headless_type(std::string_view terminal_bytes);
void headless_mouse(const MouseReport& report);
// A step that runs a test's code at that moment of waiting (to look at the screen, add input...).
void headless_then(std::function<void()> step);

// Steps not yet delivered.
std::size_t headless_pending_steps();

// When the program waits and no step is left: by default the test is aborted with a dump of
// the screen (a program that waits forever would hang the test). With this set, waiting just
// advances the virtual clock.
void headless_allow_idle(bool allow);

// The terminal is too small to show the screen (input then does not act) or big enough again.
void headless_set_too_small(bool too_small);

// The limit of the program's last wait for input, in milliseconds; -1: it had none, only
// input could end it.
int headless_last_wait_ms();
// How often the program has blocked for input and woken again (a wait with a limit or none;
// not the glances that do not wait): each one a wake-up of the real program.
int headless_wake_ups();

// Virtual clock, in milliseconds; advances only while the program waits.
std::uint64_t headless_now_ms();
void headless_advance_ms(std::uint64_t ms);
void headless_set_local_time(int year, int month, int day, int hour, int minute, int second);
// Each reading of the wall clock moves the virtual clock on by `ms` first (0: it does not), so
// that a test sees how many readings went into one result.
void headless_set_clock_step_per_read(std::uint64_t ms);

// What went to the real standard output (outside video mode), the bells rung, frames presented.
const std::string& headless_stdout();
int headless_bells();
int headless_frames();
// How often the terminal was lent to a child program.
int headless_lends();

// The screen as text: row 1-25, the 80 CP437 characters of that row.
std::string headless_row(int row);
std::uint8_t headless_char(int row, int column);
std::uint8_t headless_attr(int row, int column);
std::string headless_dump();  // all 25 rows, for failure messages
