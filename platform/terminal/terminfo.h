#pragma once
// Reads what the terminal's compiled terminfo entry says it can do: colours, back-colour erase,
// cursor addressing, an alternate screen, and whether it can move a band of rows by itself
// instead of having them redrawn.
#include <string_view>

struct TerminfoAbilities {
  bool found = false;               // an entry was read; the rest means nothing without one
  int colors = -1;                  // colours it can show; -1: none said
  bool back_color_erase = false;    // erasing fills with the current background
  bool cursor_address = false;      // it can put the cursor anywhere (a screen, not a teletype)
  bool alternate_screen = false;    // a screen of its own to take and give back
  bool scroll_region = false;       // a scroll region with scrolling up and down in it
  bool delete_insert_line = false;  // deleting and inserting lines at the cursor
  bool line_counts = false;         // ...several at once, with a count
};

// Reads a compiled entry (the legacy and the 32-bit number formats); nothing for bad bytes.
TerminfoAbilities terminfo_abilities_of(std::string_view compiled);

// Finds TERM's entry where terminfo readers look ($TERMINFO, ~/.terminfo, $TERMINFO_DIRS,
// then the system folders); nothing when there is none.
TerminfoAbilities terminfo_abilities(std::string_view term);
