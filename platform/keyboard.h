#pragma once
// The keyboard as DOS and the BIOS offered it: one queue of keystrokes that both the
// console calls and the BIOS calls read. The waiting tests never consume a key.
#include <cstdint>

struct PcKey {
  std::uint8_t ascii;  // 0 for an extended key
  std::uint8_t scan;   // BIOS scan code
};

// DOS console: is a key waiting? (flushes the frame and idles briefly when none is)
bool dos_key_waiting();
// DOS console read without echo: waits for a key; an extended key reads as 0, then its scan code.
int dos_read_char();

// BIOS keyboard (int 0x16 functions 1 and 0): scan code in the high byte, character in the low.
bool bios_key_waiting();
std::uint16_t bios_read_key();

// Is a key waiting? Reads what has arrived but never idles: for a loop that sleeps by other
// means (clock_sleep_to_next_second).
bool keyboard_key_ready();

// Used by the pump (and the headless double) to deliver decoded keys.
void keyboard_push(PcKey key);
void keyboard_clear();
// Drops every key typed so far, what the host has delivered but not yet decoded included,
// without waiting for more (DOS's flush of the keyboard buffer).
void keyboard_flush();
