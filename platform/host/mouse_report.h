#pragma once
// What the terminal reported of the mouse, already decoded.
#include <cstdint>

struct MouseReport {
  // FocusOut: the terminal's window lost the focus (mode 1004); no place with it.
  enum class Kind : std::uint8_t { Press, Release, Motion, WheelUp, WheelDown, FocusOut };
  Kind kind = Kind::Motion;
  int button = 0;  // 0 left, 1 right, 2 middle; -1 on a Release: every button (the X10 form)
  int column = 1;  // 1-based terminal cell
  int row = 1;
};
