#pragma once
// Finds where a frame is the one before it moved by whole rows within a band of rows, so the
// terminal can move the band itself and only the rows that came in are drawn.
#include <array>
#include <cstddef>

#include "platform/host/host.h"

struct BandShift {
  int top = 0, bottom = 0;  // the band, 1-based, inclusive
  int rows = 0;             // > 0: its content moves up by that many rows, < 0: down; 0: none
};

// The shift that leaves the most rows right that the plain difference would redraw; none
// when it saves fewer than two.
BandShift find_band_shift(const Frame& shown, const Frame& next);

// `rows` as the terminal leaves them after the shift: rows moved inside the band, those that
// came in given the value `blank`.
template <typename Row, std::size_t N>
void apply_band_shift(std::array<Row, N>& rows, const BandShift& shift, const Row& blank) {
  if (shift.rows > 0) {
    for (int r = shift.top; r <= shift.bottom; ++r)
      rows[static_cast<std::size_t>(r - 1)] =
          r + shift.rows <= shift.bottom ? rows[static_cast<std::size_t>(r - 1 + shift.rows)] : blank;
  } else if (shift.rows < 0) {
    for (int r = shift.bottom; r >= shift.top; --r)
      rows[static_cast<std::size_t>(r - 1)] =
          r + shift.rows >= shift.top ? rows[static_cast<std::size_t>(r - 1 + shift.rows)] : blank;
  }
}
