#pragma once
// tvconfig's command line: it takes no arguments, only the two options that print
// something and end without touching the terminal or a file.

// Prints the usage or the version when asked to and returns the exit code; -1 when the
// program is to run. Other arguments are ignored, as they always were.
int config_command_line_answer(int argc, const char* const* argv);
