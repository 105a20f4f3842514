#include "platform/mouse_driver.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>

#include "platform/host.h"
#include "platform/video.h"

namespace {

// Text mode: the driver's virtual screen is 640x200, 8 pixels a cell.
constexpr int kPixelsPerCell = 8;
constexpr int kMickeysPerColumn = 8;
constexpr int kMickeysPerRow = 24;  // one terminal row of motion beats the input layer's 20
constexpr int kButtons = 3;
// A jump of the pointer that came with a button report is handed out in steps no larger
// than one arrow's worth, so the input layer, which drops what is left over after an
// arrow, sees all of it.
constexpr int kJumpStepX = 4 * kMickeysPerColumn;
constexpr int kJumpStepY = kMickeysPerRow;
// get_input asks for the buttons at most four times between two motion queries; more
// means the program is waiting for a button alone (wait_input) and not looking at motion.
constexpr int kButtonQueriesWithoutMotion = 4;
constexpr std::size_t kDeferredLimit = 256;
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
  int min_x = 0, max_x = 639, min_y = 0, max_y = 199;
  int sensitivity_x = 50, sensitivity_y = 50, double_speed = 64;
  int page = 0, language = 0;
  // Reports held back behind a button report that came with the pointer somewhere new:
  // first the jump goes out as motion, then the press or release counts.
  std::deque<MouseReport> deferred;
  bool front_arrived = false;  // the front report's jump has been started
  int owed_x = 0, owed_y = 0;  // what is left of that jump
  int button_queries = 0;      // since the last motion query
  std::uint64_t both_down_since = 0;
};

DriverState state;

// The driver is there while the program owns a terminal that can report the mouse.
bool available() { return video_owns_terminal() && video_mouse_reportable(); }

std::int16_t clamp16(int value) {
  return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

int button_bits() {
  int bits = 0;
  for (int b = 0; b < kButtons; ++b)
    if (state.buttons[static_cast<std::size_t>(b)].down) bits |= 1 << b;
  return bits;
}

void move_to(int column, int row) {
  if (state.last_column >= 0) {
    state.motion_x += (column - state.last_column) * kMickeysPerColumn;
    state.motion_y += (row - state.last_row) * kMickeysPerRow;
  }
  state.last_column = column;
  state.last_row = row;
  state.x = std::clamp((column - 1) * kPixelsPerCell, state.min_x, state.max_x);
  state.y = std::clamp((row - 1) * kPixelsPerCell, state.min_y, state.max_y);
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

void apply(const MouseReport& report) {
  move_to(report.column, report.row);
  switch (report.kind) {
    case MouseReport::Kind::Press:
      if (report.button >= 0 && report.button < kButtons) press(report.button);
      break;
    case MouseReport::Kind::Release:
      if (report.button < 0) release_all();
      else if (report.button < kButtons) release(report.button);
      break;
    case MouseReport::Kind::WheelUp:
      state.motion_y -= kMickeysPerRow;
      break;
    case MouseReport::Kind::WheelDown:
      state.motion_y += kMickeysPerRow;
      break;
    case MouseReport::Kind::Motion:
    case MouseReport::Kind::FocusOut:
      break;
  }
}

bool is_button(const MouseReport& report) {
  return report.kind == MouseReport::Kind::Press || report.kind == MouseReport::Kind::Release;
}

bool somewhere_new(const MouseReport& report) {
  return state.last_column >= 0 && (report.column != state.last_column || report.row != state.last_row);
}

int step_of(int& owed, int step) {
  const int part = std::clamp(owed, -step, step);
  owed -= part;
  return part;
}

// One step of the jump: horizontal first, then vertical, never both in one query.
void hand_out_jump_step() {
  if (state.owed_x != 0) state.motion_x += step_of(state.owed_x, kJumpStepX);
  else state.motion_y += step_of(state.owed_y, kJumpStepY);
}

// The pointer goes to the report's place without the motion being counted now: it is
// owed and handed out step by step.
void start_jump(const MouseReport& report) {
  state.owed_x = (report.column - state.last_column) * kMickeysPerColumn;
  state.owed_y = (report.row - state.last_row) * kMickeysPerRow;
  state.last_column = report.column;
  state.last_row = report.row;
  state.front_arrived = true;
}

// At a motion query: the next step of a jump, or, once the pointer has arrived (in an
// earlier query, so a press is never taken in the same query as the last arrow), the held
// reports in order up to the next button report somewhere new.
void advance_deferred() {
  if (state.owed_x != 0 || state.owed_y != 0) {
    hand_out_jump_step();
    return;
  }
  while (!state.deferred.empty()) {
    const MouseReport report = state.deferred.front();
    if (!state.front_arrived && is_button(report) && somewhere_new(report)) {
      start_jump(report);
      hand_out_jump_step();
      return;
    }
    state.deferred.pop_front();
    state.front_arrived = false;
    apply(report);
  }
}

// Nobody asks for motion: the held reports take effect at once and the jump is ordinary
// motion again, as it would have been without the wait.
void flush_deferred() {
  state.motion_x += state.owed_x;
  state.motion_y += state.owed_y;
  state.owed_x = state.owed_y = 0;
  state.front_arrived = false;
  while (!state.deferred.empty()) {
    apply(state.deferred.front());
    state.deferred.pop_front();
  }
}

void reset(MouseRegs& regs) {
  const int last_column = state.last_column, last_row = state.last_row;
  flush_deferred();
  state = DriverState{};
  state.last_column = last_column;  // the pointer stays where it is on the terminal
  state.last_row = last_row;
  regs.ax = -1;
  regs.bx = kButtons - 1;  // a two-button mouse, as the programs expect
}

void button_query(MouseRegs& regs, bool presses) {
  const int b = std::clamp(static_cast<int>(regs.bx), 0, kButtons - 1);
  auto& button = state.buttons[static_cast<std::size_t>(b)];
  if (!state.deferred.empty() && ++state.button_queries > kButtonQueriesWithoutMotion) flush_deferred();
  regs.ax = static_cast<std::int16_t>(button_bits());
  regs.bx = clamp16(presses ? button.presses : button.releases);
  regs.cx = clamp16(presses ? button.press_x : button.release_x);
  regs.dx = clamp16(presses ? button.press_y : button.release_y);
  (presses ? button.presses : button.releases) = 0;
}

}  // namespace

void mouse_driver_reset_state() { state = DriverState{}; }

bool mouse_driver_present() { return available(); }

bool mouse_driver_has_held_reports() { return !state.deferred.empty() || state.owed_x != 0 || state.owed_y != 0; }

void mouse_driver_report(const MouseReport& report) {
  if (!available()) return;
  if (report.kind == MouseReport::Kind::FocusOut) {
    // The releases of a click that ends outside the window may never be reported.
    flush_deferred();
    release_all();
    return;
  }
  const bool hold = !state.deferred.empty() || (is_button(report) && somewhere_new(report));
  if (hold && state.deferred.size() < kDeferredLimit) {
    state.deferred.push_back(report);
    return;
  }
  if (hold) flush_deferred();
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
    case 1: case 2: break;  // the terminal draws its own pointer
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
    case 11:
          state.button_queries = 0;
      advance_deferred();
      regs.cx = clamp16(state.motion_x);
      regs.dx = clamp16(state.motion_y);
      state.motion_x = 0;
      state.motion_y = 0;
      break;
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
