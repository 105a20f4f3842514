#pragma once
// Keys, mouse motion and mouse buttons as one stream of key codes: motion gives the arrow
// keys, the left button Enter and the right button Esc.
#include <cstdint>

#include "platform/host/keys.h"

// Waits for a key.
KeyCode read_key();
// Waits for a key, mouse motion past the thresholds, or a button press made during the call.
KeyCode get_input();
// Waits for a key or a button press made during the call; motion is ignored.
KeyCode wait_input();
// wait_input that also runs `each_pass` once per pass of its polling loop, so the caller
// can serve something else while the user has not answered.
KeyCode wait_input_serving(void (*each_pass)());
// get_input and wait_input that run `each_pass` once per pass and give up, returning 0,
// when it returns true: something the caller watches wants the screen.
KeyCode get_input_until(bool (*each_pass)());
KeyCode wait_input_until(bool (*each_pass)());

// Something the program serves behind every wait for input, whatever box is open (incoming
// calls): run once a pass of every wait's polling loop, before the wait's own each_pass.
// nullptr for none. Returns the one served before.
using ServedBehindWaits = void (*)();
ServedBehindWaits input_serve_behind_waits(ServedBehindWaits serve);

// Where the press was made that the last get_input or wait_input gave as Enter or Esc:
// screen row and column from 1. `made` is false when the input was a key or motion.
struct InputClick {
  bool made = false;
  int row = 0;
  int column = 0;
};
InputClick last_input_click();

// Pasted text reaches get_input and wait_input only while a field editor takes it, as typed
// characters (a line break as a blank); elsewhere it is read and dropped, so a paste never
// moves the bar, dials or answers a menu. Editors nest; the outer one's taking stays.
class PasteTaken {
 public:
  PasteTaken();
  ~PasteTaken();
  PasteTaken(const PasteTaken&) = delete;
  PasteTaken& operator=(const PasteTaken&) = delete;

 private:
  bool before_;
};
// Where the last input came from: typed (a key, the mouse), or a paste's first or later character.
KeyOrigin last_input_origin();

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
