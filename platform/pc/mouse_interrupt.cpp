/*
 * Polls the pump before the four services that report input; other services, or an absent driver,
 * go straight to the call.
 */
#include "platform/pc/mouse_interrupt.h"

#include "platform/pc/pump.h"

namespace {

// Position and buttons (3), presses (5), releases (6), motion (11).
bool reports_input(std::int16_t service) { return service == 3 || service == 5 || service == 6 || service == 11; }

}  // namespace

void mouse_interrupt(MouseRegs& regs) {
  if (mouse_driver_present() && reports_input(regs.ax)) pump_mouse_query();
  mouse_driver_call(regs);
}
