#pragma once
// Ending the program from anywhere: the terminal is given back first.
[[noreturn]] void platform_exit(int code);
