#include "tui/input.h"

#include "platform/key_services.h"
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

std::int16_t presses_of(std::int16_t button) {
  std::int16_t down = 0, count = 0, column = 0, row = 0;
  mouse.get_presses(button, down, count, column, row);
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
// program's first call only tests for the driver. each_pass, when given, runs once a pass.
KeyCode poll_input(bool with_motion, void (*each_pass)() = nullptr) {
  MotionSums sums;
  clear_presses();
  for (;;) {
    if (each_pass != nullptr) each_pass();
    if (mouse_state == MouseState::NotTested) {
      test_for_driver();
    } else if (mouse_state == MouseState::Present) {
      KeyCode code = with_motion ? motion_event(sums) : kNothing;
      if (code == kNothing) code = button_event();
      if (code != kNothing) return code;
    }
    if (dos_key_waiting()) return read_key();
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

void input_reset() {
  mouse = kDriverMouse;
  mouse_state = MouseState::NotTested;
}

void input_use_mouse(const InputMouse& replacement) { mouse = replacement; }
