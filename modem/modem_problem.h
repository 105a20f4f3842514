#pragma once
// Why a COM port's modem cannot be used, in words the user can act on: the port, its device,
// what is wrong and what to do about it.
#include <string>

struct ModemProblem {
  std::string device;  // "COM1 is /dev/ttyUSB0,"
  std::string reason;  // "which is in use by ModemManager (process 812)."
  std::string remedy;  // "Keep ModemManager off it with ID_MM_DEVICE_IGNORE in a udev rule."
};

// The problem of the port's last failed open.
ModemProblem modem_problem(int port);
