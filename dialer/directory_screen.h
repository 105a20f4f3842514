#pragma once
// The dialer's one screen: title bar, 23 list rows, function-key bar, the highlight bar
// and the command loop that acts on one input per pass.
#include <cstdint>
#include <string_view>

#include "dialer/entry_editor.h"
#include "tui/input.h"

struct DirectoryScreen {
  std::int16_t window_top = 0;  // index of the entry on list row 0
  std::int16_t bar_row = 0;     // list row of the highlight bar, 0 to 22
  bool directory_changed = false;
  bool running = true;
  std::int16_t menu_choice = 0;
  EntryBuffer new_entry_buffer = blank_entry_buffer();  // carries one F3's text into the next
};

inline constexpr int kListRows = 23;

DirectoryScreen& directory_screen();

void draw_frame();
void draw_list();

// Shows the directory screen from scratch: clears the screen, draws the title and key bars,
// hides the cursor, starts with the bar on the first entry at the top of the list, draws the
// list and leaves the highlight colours set for the bar.
void open_directory_screen();
// One pass of the command loop.
void directory_screen_pass();
// Acts on one input read by a pass: a letter first puts the bar on the first entry that
// starts with it as a capital, then the key or button does its command, and last the window
// is kept from scrolling past the end of the list.
void act_on_input(KeyCode input);

// Puts the bar on entry `index`, the window moved as for a find.
void directory_screen_put_bar_on(int index);
// F3 at the bar with `text` as the new entry's text: kept, the entry goes in.
void directory_screen_add_entry(std::string_view text);
