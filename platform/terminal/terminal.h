#pragma once
// The real terminal as the emulated PC's machine: cells to the screen, keys and mouse reports
// from it, its size, its bell, and the clocks.
#include "platform/host/host.h"

const Host& terminal_host();
