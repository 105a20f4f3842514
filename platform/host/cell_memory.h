#pragma once
// The PC's 80x25 text screen as memory: a CP437 character byte and an attribute byte per
// cell, row by row; and one picture of it with the cursor, as the program wants it shown.
#include <array>
#include <cstdint>

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kCellBytes = kScreenRows * kScreenColumns * 2;

using CellMemory = std::array<std::uint8_t, kCellBytes>;

// A cursor shape: the first scan line of an 8-line cell in the high byte, the last in the low
// byte; the hidden bit hides it. The BIOS starts with the two bottom lines.
inline constexpr std::uint16_t kCursorHidden = 0x2000;
inline constexpr std::uint16_t kCursorAtStart = 0x0607;

struct Frame {
  CellMemory cells{};
  int cursor_row = 1, cursor_column = 1;  // 1-based
  std::uint16_t cursor_shape = kCursorAtStart;
  bool mono = false;  // video mode 2: draw in black and white
};
