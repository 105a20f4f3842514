#pragma once
// The DOS mouse driver (int 0x33), fed by the terminal's mouse reports.
// Positions are the driver's virtual pixels of text mode: 8 per column and 8 per row.
// Motion counts (mickeys) are 8 per column horizontally and 24 per row vertically,
// so the input layer's thresholds (30 and 20) step once per ~4 columns and once per row.
#include <cstdint>

struct MouseRegs {
  std::int16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

// One call of the driver: ax selects the service, results come back in the registers.
// Without a driver (no mouse reporting possible) every service does nothing and reports
// no presses, no motion and no buttons; service 0 reports status 0.
void mouse_driver_call(MouseRegs& regs);

// What the terminal reported, already decoded.
struct MouseReport {
  enum class Kind : std::uint8_t { Press, Release, Motion, WheelUp, WheelDown };
  Kind kind = Kind::Motion;
  int button = 0;  // 0 left, 1 right, 2 middle; -1 on a Release: every button (the X10 form)
  int column = 1;  // 1-based terminal cell
  int row = 1;
};

void mouse_driver_report(const MouseReport& report);
// Whether the host can report the mouse at all (set by the host when it takes the terminal).
void mouse_driver_set_available(bool available);
void mouse_driver_reset_state();
