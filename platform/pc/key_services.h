#pragma once
// The DOS console and BIOS keyboard calls, read from the keyboard buffer. The waiting tests
// never consume a key. When no key is there they let the frame out and sleep until input
// arrives (or until something on the screen changes by time: a clock that was read).
#include <cstdint>

#include "platform/host/keys.h"

// DOS console: is a key waiting?
bool dos_key_waiting();
// Where the key that the next read gives came from (after dos_key_waiting said one is there).
KeyOrigin dos_key_origin();
// DOS console read without echo: waits for a key; an extended key reads as 0, then its scan code.
int dos_read_char();

// BIOS keyboard (int 0x16 functions 1 and 0): scan code in the high byte, character in the low.
bool bios_key_waiting();
std::uint16_t bios_read_key();

// Drops every key typed so far, what the host has delivered but not yet decoded included,
// without waiting for more (DOS's flush of the keyboard buffer).
void keyboard_flush();
