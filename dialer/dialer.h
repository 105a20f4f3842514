#pragma once
// The dialer program: start-up, the command loop, the exit.
#include "dialer/command_line.h"

int dialer_run(const CommandLine& command_line);
