#pragma once
// The mouse driver as the programs call it (int 0x33): the services that report what the
// mouse did first take in what the terminal has sent, then the driver answers from its state.
#include "platform/pc/mouse_driver.h"

void mouse_interrupt(MouseRegs& regs);
