#include "tui/input.h"

#include <cstddef>
#include <type_traits>
#include <utility>

#include "platform/pc/key_services.h"
#include "platform/pc/mouse_driver.h"
#include "tui/mouse.h"

namespace {

constexpr KeyCode kNothing = 0;  // no mouse event in this pass; no mouse event maps to 0

// Counts of motion that must be passed (strictly) before it becomes an arrow key.
constexpr int kHorizontalThreshold = 30;
constexpr int kVerticalThreshold = 20;

enum class MouseState : std::int8_t { NotTested = 0, Present = 1, Absent = -1 };

constexpr InputMouse kDriverMouse{mouse_reset, mouse_get_presses, mouse_get_motion};

InputMouse mouse = kDriverMouse;
MouseState mouse_state = MouseState::NotTested;
InputClick last_click;
bool paste_taken = false;
KeyOrigin last_origin = KeyOrigin::typed;
ServedBehindWaits served_behind_waits = nullptr;

std::int16_t presses_of(std::int16_t button) {
  std::int16_t down = 0, count = 0, column = 0, row = 0;
  mouse.get_presses(button, down, count, column, row);
  if (count != 0) last_click = {true, mouse_cell_of_pixel(row), mouse_cell_of_pixel(column)};
  return count;
}

// Presses made before the call do not count. Harmless before the driver has been tested.
void clear_presses() {
  presses_of(0);
  presses_of(1);
}

void test_for_driver() {
  std::int16_t status = 0, buttons = 0;
  mouse.reset(status, buttons);
  mouse_state = status != 0 ? MouseState::Present : MouseState::Absent;
}

struct MotionSums {
  int horizontal = 0, vertical = 0;
};

KeyCode motion_event(MotionSums& sums) {
  std::int16_t horizontal = 0, vertical = 0;
  mouse.get_motion(horizontal, vertical);
  sums.horizontal += horizontal;
  sums.vertical += vertical;
  if (sums.horizontal < -kHorizontalThreshold) return kLeft;
  if (sums.horizontal > kHorizontalThreshold) return kRight;
  if (sums.vertical < -kVerticalThreshold) return kUp;
  if (sums.vertical > kVerticalThreshold) return kDown;
  return kNothing;
}

KeyCode button_event() {
  if (presses_of(0) != 0) return kEnter;
  if (presses_of(1) != 0) return kEsc;
  return kNothing;
}

// Polls until an event; with_motion decides whether motion counts. The first pass of the
// program's first call only tests for the driver. each_pass, when given, runs once a pass;
// one that returns true ends the wait with kNothing.
template <typename EachPass = std::nullptr_t>
KeyCode poll_input(bool with_motion, EachPass each_pass = nullptr) {
  MotionSums sums;
  clear_presses();
  last_click = {};
  last_origin = KeyOrigin::typed;
  for (;;) {
    if (served_behind_waits != nullptr) served_behind_waits();
    if constexpr (std::is_same_v<EachPass, bool (*)()>) {
      if (each_pass()) return kNothing;
    } else if constexpr (!std::is_same_v<EachPass, std::nullptr_t>) {
      each_pass();
    }
    if (mouse_state == MouseState::NotTested) {
      test_for_driver();
    } else if (mouse_state == MouseState::Present) {
      // A press acts at the place it was made (last_input_click), so motion that came with
      // it in the same pass is only the way there and is dropped.
      const KeyCode motion = with_motion ? motion_event(sums) : kNothing;
      const KeyCode button = button_event();
      if (button != kNothing) return button;
      if (motion != kNothing) return motion;
    }
    if (dos_key_waiting()) {
      const KeyOrigin origin = dos_key_origin();
      const KeyCode key = read_key();
      if (origin == KeyOrigin::typed || paste_taken) {
        last_origin = origin;
        return key;
      }
    }
  }
}

}  // namespace

KeyCode read_key() {
  const int first = dos_read_char() & 0xFF;
  if (first == 0) return static_cast<KeyCode>((dos_read_char() & 0xFF) << 8);
  return static_cast<KeyCode>(first);
}

KeyCode get_input() { return poll_input(true); }
KeyCode wait_input() { return poll_input(false); }
KeyCode wait_input_serving(void (*each_pass)()) { return poll_input(false, each_pass); }
KeyCode get_input_until(bool (*each_pass)()) { return poll_input(true, each_pass); }
KeyCode wait_input_until(bool (*each_pass)()) { return poll_input(false, each_pass); }

ServedBehindWaits input_serve_behind_waits(ServedBehindWaits serve) {
  return std::exchange(served_behind_waits, serve);
}

InputClick last_input_click() { return last_click; }

PasteTaken::PasteTaken() : before_(paste_taken) { paste_taken = true; }
PasteTaken::~PasteTaken() { paste_taken = before_; }

KeyOrigin last_input_origin() { return last_origin; }

void input_reset() {
  mouse = kDriverMouse;
  mouse_state = MouseState::NotTested;
}

void input_use_mouse(const InputMouse& replacement) { mouse = replacement; }
