/*
 * Shows the two help pages as boxes over whatever is on the screen and turns between them until a
 * key that does not turn the page. Each page is a list of strings ended by nullptr: title first,
 * prompt last. The loop opens one page at a time, waits for a single input, takes the box away
 * again and decides from that input where to go.
 */
#include "dialer/help.h"

#include "platform/host/cell_memory.h"
#include "tui/input.h"
#include "tui/menus.h"
#include "tui/screen.h"

// Including help.h matters here: its extern declaration gives this const array external linkage,
// which a const object at namespace scope otherwise lacks. The header leaves the size open, so the
// closing nullptr is the only mark of the end.
const char* const help_page_1[] = {
    "< Telvanto 1.0 >",
    "Keys: Up & Down, Mouse Up & Down moves bar up and down in main mode.",
    "      Enter or left mouse button selects entry, and dials number. ",
    "      Escape or right mouse button hangs up or aborts most things.",
    "      F1 gets this Help screen.",
    "      F2 puts you in editing mode to change current entry.",
    "      F3 allows you to add an entry at current spot shifting others down.",
    "      F4 deletes current entry shifting others up.",
    "      F5 or Right & Left mouse buttons call Log feature.",
    "      F6 prints Telvanto directory.",
    "      F7 calls configuration program.",
    "      F8 sorts directory in alphabetical order.",
    "      F9 saves changes to disk.",
    "      F10 exits to DOS.",
    "      Any letter pushed brings you to that part of your directory.",
    " ",
    " 1 of 2",
    "< Escape to Exit ><Page Down or Enter For Next Page>.",
    nullptr,
};

const char* const help_page_2[] = {
    "< Telvanto 1.0 >",
    " ",
    "Editing Keys:",
    "      Arrow keys and mouse motion moves cursor left, right",
    "      Tab moves cursor several spaces at a time. ",
    "      Enter or Left mouse button accepts data.",
    "      [CTRL][RIGHT ARROW] moves cursor to the beginning of next word.",
    "      [CTRL][LEFT ARROW] moves cursor to beginning of previous word.",
    "      [CTRL][END] deletes from cursor position to end of line. ",
    "      [HOME] moves cursor to beginning of line.",
    "      [END] moves cursor to end of line.",
    "      [BACKSPACE] moves cursor backwards one space.",
    "      [INSERT] toggles overwrite mode. ",
    " ",
    " 2 of 2 ",
    "< Escape to Exit >< Page up to Previous Page >",
    nullptr,
};

namespace {

// Shows one page until an input; returns that input.
KeyCode show_page(int row, int column, StringList page) {
  RegionHandle region = message_box(row, column, page);
  const KeyCode input = wait_input();
  // The page is closed before its key is acted on. The pages open at different places, (3, 2) and
  // (5, 4), so one left open would show around the next.
  close_box(std::move(region));
  return input;
}

}  // namespace

void show_help() {
  set_cursor_shape(kCursorHidden);
  for (;;) {
    const KeyCode first = show_page(3, 2, help_page_1);
    // PgUp has no page to go to here and leaves the help, as PgDn does on page 2.
    if (first != kEnter && first != kPgDn) return;
    const KeyCode second = show_page(5, 4, help_page_2);
    if (second != kEnter && second != kPgUp) return;
  }
}
