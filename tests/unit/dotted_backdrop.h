#pragma once
// A screen of yellow-on-blue dots to draw over: whatever a widget leaves behind, or fails to
// give back when it closes, shows against it.
#include <cstdint>

#include "platform/pc/video.h"

inline constexpr std::uint8_t kBackdrop = 0x1E;

// Every cell of the video memory a dot in kBackdrop; returns the cells, to compare with later.
inline CellMemory fill_dotted_backdrop() {
  CellMemory& cells = video_cells();
  for (std::size_t i = 0; i < cells.size(); i += 2) {
    cells[i] = '.';
    cells[i + 1] = kBackdrop;
  }
  return cells;
}
