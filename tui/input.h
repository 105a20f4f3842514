#pragma once
// Keys, mouse motion and mouse buttons as one stream of key codes: motion gives the arrow
// keys, the left button Enter and the right button Esc.
#include <cstdint>

#include "platform/keys.h"

// Waits for a key.
KeyCode read_key();
// Waits for a key, mouse motion past the thresholds, or a button press made during the call.
KeyCode get_input();
// Waits for a key or a button press made during the call; motion is ignored.
KeyCode wait_input();
// wait_input that also runs `each_pass` once per pass of its polling loop, so the caller
// can serve something else while the user has not answered.
KeyCode wait_input_serving(void (*each_pass)());

// Forget whether a mouse driver was found, and use the driver's services again
// (tests; a new program run).
void input_reset();

// The mouse services the input layer calls. Tests replace them with a scripted driver.
struct InputMouse {
  void (*reset)(std::int16_t& status, std::int16_t& buttons);
  void (*get_presses)(std::int16_t button, std::int16_t& down, std::int16_t& count, std::int16_t& column,
                      std::int16_t& row);
  void (*get_motion)(std::int16_t& horizontal, std::int16_t& vertical);
};
void input_use_mouse(const InputMouse& mouse);
