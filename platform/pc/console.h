#pragma once
// Standard output as DOS saw it. While a program owns the terminal, text goes into the
// cell memory at the cursor like a teletype (CR, LF, BS, BEL handled; wraps and scrolls),
// so the next clear or redraw covers it. Outside video mode it goes to the real stdout.
#include <string_view>

void console_write(std::string_view text);
