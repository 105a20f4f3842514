#pragma once
// The DOS mouse driver (int 0x33), fed by the terminal's mouse reports.
// Positions are the driver's virtual pixels of text mode: 8 per column and 8 per row.
// Motion counts (mickeys) are 8 per column horizontally and 24 per row vertically,
// so the input layer's thresholds (30 and 20) step once per ~4 columns and once per row.
#include <cstdint>

#include "platform/host/mouse_report.h"

// Text mode: the driver's virtual screen is 640x200, 8 pixels a cell; a cell's position is
// that of its top left pixel.
inline constexpr int kMousePixelsPerCell = 8;
constexpr int mouse_pixel_of_cell(int cell) { return (cell - 1) * kMousePixelsPerCell; }
constexpr int mouse_cell_of_pixel(int pixel) { return pixel / kMousePixelsPerCell + 1; }

struct MouseRegs {
  std::int16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

// One call of the driver: ax selects the service, results come back in the registers.
// Without a driver (no mouse reporting possible) every service does nothing and reports
// no presses, no motion and no buttons; service 0 reports status 0. It answers from what
// has been reported so far; mouse_interrupt (mouse_interrupt.h) takes input in first.
void mouse_driver_call(MouseRegs& regs);
// The driver is present while a program owns a terminal that can report the mouse.
bool mouse_driver_present();

// A press or release puts the pointer where it was made, without counting the way there as
// motion: the program reads the click at its place. A press outside the 80x25 screen (on a
// larger terminal) counts for nothing; its release still lets go. Losing the focus releases
// every button. The driver is present while a program owns a terminal that can report the mouse.
void mouse_driver_report(const MouseReport& report);
// A key was typed: with both buttons believed held for more than a second, their release
// was lost, and both are released now.
void mouse_driver_key_typed();
void mouse_driver_reset_state();
