#pragma once
// Which other processes hold a serial device: its flock, its UUCP lock file, or simply an
// open descriptor of it (ModemManager keeps the modems it probes open, exclusively).
#include <sys/types.h>

#include <string>
#include <vector>

struct SerialHolder {
  pid_t pid;
  std::string name;  // the process's command name ("ModemManager"), "" when it cannot be read
};

// The processes other than this one, at most three, that hold the device `path` (links
// resolved): the owners of its flock and UUCP lock file (`lock_folder`), or, when no lock
// names one, the processes that have it open.
std::vector<SerialHolder> serial_holders(const std::string& path, const std::string& lock_folder);
