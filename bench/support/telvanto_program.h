#pragma once
// The built telvanto in a pseudo-terminal of its own (tests/support/pty_program.h), as the
// benchmarks start it.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pty_program.h"

using BenchClock = PtyClock;

// telvanto of this build in an 80x25 pseudo-terminal, working in `folder` with these
// arguments. COM1...COM4 are the devices given (a fake modem's pseudo-terminal); a port left
// out or empty, and the printer, name paths in the folder (point_devices_into_folder).
PtyOptions telvanto_options(const std::filesystem::path& folder, std::vector<std::string> args,
                            const std::vector<std::string>& serial_ports = {});

// The function-key bar that ends the first frame.
inline constexpr std::string_view kKeyBarMark = " F1=Hlp";

// Waits until the program has drawn its first frame (the key bar is out); says on stderr
// why not when it did not start or showed nothing within 5 s.
bool wait_for_first_frame(PtyProgram& program);
