#pragma once
// The dialer's one screen: title bar, 23 list rows, function-key bar, the highlight bar
// and the command loop that acts on one input per pass.
#include <cstdint>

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

// Start-up steps 4 to 9: clear, bars, list colours, hidden cursor, the list, fresh state.
void open_directory_screen();
// One pass of the command loop.
void directory_screen_pass();
// Acts on one input (steps 6 to 8 of a pass): letter jump, dispatch, clamp.
void act_on_input(KeyCode input);
