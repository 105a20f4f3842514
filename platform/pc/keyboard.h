#pragma once
// The keyboard buffer: one queue of keystrokes, filled by the pump (and the headless
// double) and read by the DOS console and BIOS keyboard calls (key_services.h). Nothing
// here waits or reads the terminal.
#include "platform/host/keys.h"

void keyboard_push(PcKey key, KeyOrigin origin = KeyOrigin::typed);
// Empties the queue and forgets the second half of an extended key read half.
void keyboard_clear();

// A keystroke is queued.
bool keyboard_has_key();
// Where the first queued keystroke came from (typed when none is queued, or while the scan
// code of an extended key is owed).
KeyOrigin keyboard_next_origin();
// Takes the first keystroke; only when keyboard_has_key().
PcKey keyboard_take_key();

// The DOS console read hands an extended key out as two bytes, 0 and then its scan code:
// a byte is ready when a key is queued or the scan code of one is still owed.
bool keyboard_has_char();
// Takes the next byte; only when keyboard_has_char().
int keyboard_take_char();
