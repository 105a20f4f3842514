// The help pages in a real terminal: both pages line for line in the theme's colours and
// outline with their shadow, paging, and the screen under them coming back cell for cell.
#include <gtest/gtest.h>

#include "tests/e2e/dialer_session.h"
#include "tests/e2e/keys.h"

namespace {

// Opens the program's two help pages over a list whose bar has been moved, and compares each page
// and each return to the list with a snapshot taken beforehand. The expected pages are spelled out
// line by line as boxes. The one snapshot serves as reference for both visits to the help, so
// nothing may move the bar until the second visit has ended.
const Box kPage1 = {
    3,
    2,
    {"< Telvanto 1.0 >", "Keys: Up & Down, Mouse Up & Down moves bar up and down in main mode.",
     "      Enter or left mouse button selects entry, and dials number. ",
     "      Escape or right mouse button hangs up or aborts most things.", "      F1 gets this Help screen.",
     "      F2 puts you in editing mode to change current entry.",
     "      F3 allows you to add an entry at current spot shifting others down.",
     "      F4 deletes current entry shifting others up.", "      F5 or Right & Left mouse buttons call Log feature.",
     "      F6 prints Telvanto directory.", "      F7 calls configuration program.",
     "      F8 sorts directory in alphabetical order.", "      F9 saves changes to disk.", "      F10 exits to DOS.",
     "      Any letter pushed brings you to that part of your directory.", " ", " 1 of 2",
     "< Escape to Exit ><Page Down or Enter For Next Page>."}};

// Sixteen lines from row 5 end on row 20, as do the eighteen lines of page 1 from row 3. This page
// starts two rows lower and two columns further right, so remains of page 1 would show above it
// and to its left.
const Box kPage2 = {
    5,
    4,
    {"< Telvanto 1.0 >", " ", "Editing Keys:", "      Arrow keys and mouse motion moves cursor left, right",
     "      Tab moves cursor several spaces at a time. ", "      Enter or Left mouse button accepts data.",
     "      [CTRL][RIGHT ARROW] moves cursor to the beginning of next word.",
     "      [CTRL][LEFT ARROW] moves cursor to beginning of previous word.",
     "      [CTRL][END] deletes from cursor position to end of line. ",
     "      [HOME] moves cursor to beginning of line.", "      [END] moves cursor to end of line.",
     "      [BACKSPACE] moves cursor backwards one space.", "      [INSERT] toggles overwrite mode. ", " ", " 2 of 2 ",
     "< Escape to Exit >< Page up to Previous Page >"}};

TEST(Help, BothPagesOverTheScreenAndTheScreenBack) {
  Dialer d(people(30));
  TerminalSession& s = d.s();
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  // The bar leaves row 0 so that a reset would be noticed: the single Down at the end must give
  // row 3, where a bar put back at the top would give row 1.
  s.send(std::string(key::kDown) + std::string(key::kDown));
  ASSERT_TRUE(d.view_is(d.entries(), 0, 2));
  const Snapshot before = snapshot(s);

  s.send(key::kF1);
  EXPECT_TRUE(d.shows(kPage1, before));
  s.send(key::kEnter);
  EXPECT_TRUE(d.shows(kPage2, before)) << "only one page at a time";
  s.send(key::kPgUp);
  EXPECT_TRUE(d.shows(kPage1, before));
  s.send(key::kPgDn);
  EXPECT_TRUE(d.shows(kPage2, before));
  // Closing is tried from page 2 here and from page 1 with Esc below.
  s.send(mouse::click(mouse::kRight, 12, 40));
  EXPECT_TRUE(d.back_to(before));

  s.send(key::kF1);
  ASSERT_TRUE(d.shows(kPage1, before));
  s.send(key::kEsc);
  EXPECT_TRUE(d.back_to(before));
  s.send(key::kDown);
  EXPECT_TRUE(d.view_is(d.entries(), 0, 3)) << "the directory screen goes on";
  EXPECT_TRUE(quit_through_exit_menu(s));
}

}  // namespace
