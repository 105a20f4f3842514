#pragma once
// The PC's 80x25 text screen as memory: a CP437 character byte and an attribute byte per
// cell, row by row; and one picture of it with the cursor, as the program wants it shown.
#include <array>
#include <cstdint>

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kCellBytes = kScreenRows * kScreenColumns * 2;

using CellMemory = std::array<std::uint8_t, kCellBytes>;

struct Frame {
  CellMemory cells{};
  int cursor_row = 1, cursor_column = 1;  // 1-based
  std::uint16_t cursor_shape = 0x0607;
  bool mono = false;  // video mode 2: draw in black and white
};
