#pragma once
// Message boxes, pull-down menus and the menu bar, drawn over a saved region in the theme's
// colours. The caller closes each with close_box, in the reverse order of opening.
#include <cstdint>

#include "tui/box.h"

// Null-terminated: title, body lines or choices, prompt, nullptr (at least title and prompt).
using StringList = const char* const*;

// Draws the box and returns at once.
RegionHandle message_box(int row, int column, StringList list);
// Lets the user pick a choice: *choice is 1 to n - 2, or 0 when cancelled (Esc or F1).
RegionHandle popup_menu(int row, int column, StringList list, std::int16_t* choice);
// Items separated by two blanks, one uppercase hot letter each, two blanks at both ends.
// *choice is the item to start on (at least 1) and comes back as the chosen item or 0;
// Ctrl-C chooses the last item, the way out of a program's bar. The bar stays on the screen.
RegionHandle bar_menu(int row, int column, const char* items, std::int16_t* choice);
// Puts the screen back as it was under the region and frees it.
void close_box(RegionHandle region);

extern const char* const main_menu_help[];
extern const char* const menu_help[];
