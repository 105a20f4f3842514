#pragma once
// Rectangles of the text screen, worked on directly in the cell memory: save and restore,
// paint attributes, fill characters, draw outlines, clear. Coordinates are 1-based and
// inclusive: top row, left column, bottom row, right column.
#include <cstdint>
#include <memory>
#include <vector>

// A saved rectangle: where it came from, then its cells row by row, character then attribute.
struct SavedRegion {
  std::int16_t top, left, bottom, right;
  std::vector<std::uint8_t> cells;
};
using RegionHandle = std::unique_ptr<SavedRegion>;

// Finds the screen and its width on the first call. Not a text mode: "BOX: not in text mode"
// and the program ends with exit code 0.
void box_video_init();

RegionHandle box_get(int top, int left, int bottom, int right);
void box_restore(const SavedRegion& region);  // the region is kept

// Attributes to the current colours; characters stay.
void box_paint(int top, int left, int bottom, int right);
// Characters to the low byte of `character`; attributes stay.
void box_fill(int top, int left, int bottom, int right, int character);
// The border cells: style 1 single line, 2 double line, anything else blanks; attributes stay.
void box_outline(int top, int left, int bottom, int right, int style);
// Blanks in the current colours through the text output, so the text position moves.
void box_clear(int top, int left, int bottom, int right);
