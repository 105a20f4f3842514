#include "platform/pc/mouse_driver.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "platform/host/cell_memory.h"
#include "platform/pc/installed_host.h"
#include "platform/pc/video.h"

namespace {

constexpr int kMickeysPerColumn = 8;
constexpr int kMickeysPerRow = 24;  // one terminal row of motion beats the input layer's 20
constexpr int kButtons = 3;
// Both buttons held this long and then a key typed: a release got lost (the terminal lost
// focus mid-click and never reported it).
constexpr std::uint64_t kStuckChordMs = 1000;

struct ButtonState {
  bool down = false;
  int presses = 0, releases = 0;
  int press_x = 0, press_y = 0, release_x = 0, release_y = 0;
};

struct DriverState {
  std::array<ButtonState, kButtons> buttons{};
  int x = 320, y = 100;
  int last_column = -1, last_row = -1;  // where the terminal last reported the pointer
  int motion_x = 0, motion_y = 0;
  int wheel_notches = 0;  // down less up, not yet given as motion
  int min_x = 0, max_x = 639, min_y = 0, max_y = 199;
  int sensitivity_x = 50, sensitivity_y = 50, double_speed = 64;
  int page = 0, language = 0;
  std::uint64_t both_down_since = 0;
};

DriverState state;

// The driver is there while the program owns a terminal that can report the mouse.
bool available() { return video_owns_terminal() && video_mouse_reportable(); }

std::int16_t clamp16(int value) { return static_cast<std::int16_t>(std::clamp(value, -32768, 32767)); }

int button_bits() {
  int bits = 0;
  for (int b = 0; b < kButtons; ++b)
    if (state.buttons[static_cast<std::size_t>(b)].down) bits |= 1 << b;
  return bits;
}

// The pointer is at the reported cell; motion counts the way there when `counted`.
void move_to(int column, int row, bool counted = true) {
  if (counted && state.last_column >= 0) {
    state.motion_x += (column - state.last_column) * kMickeysPerColumn;
    state.motion_y += (row - state.last_row) * kMickeysPerRow;
  }
  state.last_column = column;
  state.last_row = row;
  state.x = std::clamp(mouse_pixel_of_cell(column), state.min_x, state.max_x);
  state.y = std::clamp(mouse_pixel_of_cell(row), state.min_y, state.max_y);
}

void press(int b) {
  auto& button = state.buttons[static_cast<std::size_t>(b)];
  if (button.down) return;
  button.down = true;
  ++button.presses;
  button.press_x = state.x;
  button.press_y = state.y;
  if (state.buttons[0].down && state.buttons[1].down) state.both_down_since = host().now_ms();
}

void release(int b) {
  auto& button = state.buttons[static_cast<std::size_t>(b)];
  if (!button.down) return;
  button.down = false;
  ++button.releases;
  button.release_x = state.x;
  button.release_y = state.y;
}

void release_all() {
  for (int b = 0; b < kButtons; ++b) release(b);
}

// The PC screen in text mode: a press beyond it (on a larger terminal) is on nothing.
bool on_screen(const MouseReport& report) { return report.column <= kScreenColumns && report.row <= kScreenRows; }

// A button report puts the pointer where it was made without counting motion: the press
// acts at its own place, and the way there (never reported, or not seen by a program that
// was busy) moves no highlight after the click has already been made.
void apply(const MouseReport& report) {
  const bool button = report.kind == MouseReport::Kind::Press || report.kind == MouseReport::Kind::Release;
  move_to(report.column, report.row, !button);
  switch (report.kind) {
    case MouseReport::Kind::Press:
      if (report.button >= 0 && report.button < kButtons && on_screen(report)) press(report.button);
      break;
    case MouseReport::Kind::Release:
      if (report.button < 0) release_all();
      else if (report.button < kButtons) release(report.button);
      break;
    case MouseReport::Kind::WheelUp: --state.wheel_notches; break;
    case MouseReport::Kind::WheelDown: ++state.wheel_notches; break;
    case MouseReport::Kind::Motion:
    case MouseReport::Kind::FocusOut: break;
  }
}

// The motion since the last query, with one wheel notch in it: the input layer makes one
// arrow of what one query gives, so notches that came in one read (a fast turn of the wheel
// in xterm) are given one a query, and each moves the bar a row.
void take_motion(MouseRegs& regs) {
  const int notch = state.wheel_notches > 0 ? 1 : state.wheel_notches < 0 ? -1 : 0;
  state.wheel_notches -= notch;
  regs.cx = clamp16(state.motion_x);
  regs.dx = clamp16(state.motion_y + notch * kMickeysPerRow);
  state.motion_x = 0;
  state.motion_y = 0;
}

void reset(MouseRegs& regs) {
  const int last_column = state.last_column, last_row = state.last_row;
  state = DriverState{};
  state.last_column = last_column;  // the pointer stays where it is on the terminal
  state.last_row = last_row;
  regs.ax = -1;
  regs.bx = kButtons - 1;  // a two-button mouse, as the programs expect
}

void button_query(MouseRegs& regs, bool presses) {
  const int b = std::clamp(static_cast<int>(regs.bx), 0, kButtons - 1);
  auto& button = state.buttons[static_cast<std::size_t>(b)];
  regs.ax = static_cast<std::int16_t>(button_bits());
  regs.bx = clamp16(presses ? button.presses : button.releases);
  regs.cx = clamp16(presses ? button.press_x : button.release_x);
  regs.dx = clamp16(presses ? button.press_y : button.release_y);
  (presses ? button.presses : button.releases) = 0;
}

}  // namespace

void mouse_driver_reset_state() { state = DriverState{}; }

bool mouse_driver_present() { return available(); }

void mouse_driver_report(const MouseReport& report) {
  if (!available()) return;
  if (report.kind == MouseReport::Kind::FocusOut) {
    // The releases of a click that ends outside the window may never be reported.
    release_all();
    return;
  }
  apply(report);
}

void mouse_driver_key_typed() {
  if (!state.buttons[0].down || !state.buttons[1].down) return;
  if (host().now_ms() - state.both_down_since > kStuckChordMs) release_all();
}

void mouse_driver_call(MouseRegs& regs) {
  if (!available()) {
    regs = MouseRegs{};
    return;
  }
  switch (regs.ax) {
    case 0: reset(regs); break;
    case 1:
    case 2: break;  // the terminal draws its own pointer
    case 3:
      regs.bx = static_cast<std::int16_t>(button_bits());
      regs.cx = clamp16(state.x);
      regs.dx = clamp16(state.y);
      break;
    case 4:
      state.x = std::clamp(static_cast<int>(regs.cx), state.min_x, state.max_x);
      state.y = std::clamp(static_cast<int>(regs.dx), state.min_y, state.max_y);
      break;
    case 5: button_query(regs, true); break;
    case 6: button_query(regs, false); break;
    case 7:
      state.min_x = std::min(regs.cx, regs.dx);
      state.max_x = std::max(regs.cx, regs.dx);
      break;
    case 8:
      state.min_y = std::min(regs.cx, regs.dx);
      state.max_y = std::max(regs.cx, regs.dx);
      break;
    case 11: take_motion(regs); break;
    case 19: state.double_speed = regs.dx; break;
    case 21: regs.bx = 0; break;  // no state buffer to save
    case 26:
      state.sensitivity_x = regs.bx;
      state.sensitivity_y = regs.cx;
      state.double_speed = regs.dx;
      break;
    case 27:
      regs.bx = clamp16(state.sensitivity_x);
      regs.cx = clamp16(state.sensitivity_y);
      regs.dx = clamp16(state.double_speed);
      break;
    case 29: state.page = regs.bx; break;
    case 30: regs.bx = clamp16(state.page); break;
    case 34: state.language = regs.bx; break;
    case 35: regs.bx = clamp16(state.language); break;
    case 36:
      regs.bx = 0x0626;  // version 6.26 in BCD
      regs.cx = 0x0400;  // PS/2 mouse, no interrupt line
      break;
    default: break;  // 9, 10, 15, 16, 22, 23, 28: nothing to do on a terminal
  }
}
