// The dialer's pull-down menus in a real terminal: the exit menu, the question about a
// changed directory, the delete question, outline styles and shadow, and the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/e2e/dialer_session.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"

namespace {

// Drives the dialer's pull-down menus with keys and mouse reports, and checks the cells on the
// screen, the raw output, the exit code and the files left on disk. A test starts its own session,
// waits until the list is drawn, takes a snapshot, and then opens a menu over it; the snapshot is
// what the screen under the menu is held to, and what must return when the menu closes. It
// therefore has to be taken after the last change to the list and before the menu key is sent.
const Box kChangedMenu = {10, 28, {"< Directory Has Changed >", "Save to disk", "Forget it", "< Choose One >"}, 1};
// In both boxes the first and last strings lie in the border rows, so four strings make four rows,
// 10 to 13, with the choices on rows 11 and 12. The final 1 is the choice that is highlighted when
// the menu opens.
const Box kDeleteMenu = {10, 28, {"Delete This Entry?", "Yes please delete", "No do not delete", "Choose One"}, 1};

TEST(Menus, ExitMenuOpensAtRow10Column28AndOnlyItsFirstChoiceExits) {
  Dialer d(people(30));
  TerminalSession& s = d.s();
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  ASSERT_TRUE(d.view_is(d.entries(), 0, 0));
  const Snapshot before = snapshot(s);

  s.send(key::kF10);
  ASSERT_TRUE(wait_for_box(s, kExitMenu)) << s.screen_dump();
  EXPECT_TRUE(d.shows(kExitMenu, before));
  s.send(key::kDown);
  EXPECT_TRUE(d.shows(with_choice(kExitMenu, 2), before));
  s.send(key::kUp);
  EXPECT_TRUE(d.shows(with_choice(kExitMenu, 1), before));
  s.send(std::string(key::kDown) + std::string(key::kEnter));
  EXPECT_TRUE(d.back_to(before)) << "choice 2 closes the menu";

  s.send(key::kF10);
  EXPECT_TRUE(d.shows(kExitMenu, before)) << "the menu starts on choice 1 again";
  s.send(key::kEsc);
  EXPECT_TRUE(d.back_to(before)) << "Esc closes the menu";
  EXPECT_FALSE(s.exited());

  s.send(key::kF10);
  ASSERT_TRUE(d.shows(kExitMenu, before));
  s.send(key::kEnter);
  EXPECT_TRUE(exited_with(s, 0));
  EXPECT_TRUE(terminal_restored(s));
  // The raw output keeps everything the program wrote, so this also catches a question that was
  // drawn and quickly removed, which a look at the final screen would miss.
  EXPECT_EQ(s.raw_output().find("Directory Has Changed"), std::string::npos);
}

// Sorting is the change that makes the question appear. Each case gets a fresh session and folder,
// since a saved file from one case would spoil the unsorted starting point of the next.
TEST(Menus, AChangedDirectoryIsOfferedForSavingOnExit) {
  struct Case {
    const char* name;
    std::string answer;
    // Decides both the expected saving message and the expected file contents. It stays false for
    // the cancelled cases, because they end by choosing "Forget it" the second time round.
    bool saved;
    bool cancelled = false;  // no answer: back to the directory screen, changes kept
  };
  const std::vector<Case> cases = {
      {"Save to disk", std::string(key::kEnter), true},
      {"Forget it", std::string(key::kDown) + std::string(key::kEnter), false},
      {"Esc", std::string(key::kEsc), false, true},
      {"right button", mouse::click(mouse::kRight, 11, 40), false, true},
      {"F1, then a key for the help", std::string(key::kF1), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dialer d(people(30));
    TerminalSession& s = d.s();
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    // A copy, so d.entries() keeps the original order that the file must still have when nothing
    // is saved.
    auto sorted = d.entries();
    std::sort(sorted.begin(), sorted.end());  // same order as the dialer's for these names
    s.send(key::kF8);
    ASSERT_TRUE(d.view_is(sorted, 0, 0));
    // Taken after the sort, so a cancelled question must come back to the sorted list and not to
    // the order loaded from disk.
    const Snapshot before = snapshot(s);

    s.send(key::kF10);
    ASSERT_TRUE(d.shows(kExitMenu, before));
    s.send(key::kEnter);
    ASSERT_TRUE(wait_for_box(s, kChangedMenu)) << s.screen_dump();
    EXPECT_TRUE(d.shows(kChangedMenu, before));
    // The layout, cell by cell: box rows 10-13 and columns 28-56, shadow to row 14 and column 58.
    EXPECT_EQ(s.text(10, 30, 25), "< Directory Has Changed >");
    EXPECT_EQ(s.text(11, 30, 12), "Save to disk");
    EXPECT_EQ(s.text(12, 30, 9), "Forget it");
    // The title is 25 characters wide and starts at column 30. The 14 characters of the footer are
    // centred under it: (25 - 14) / 2 gives 5, hence column 35.
    EXPECT_EQ(s.text(13, 35, 14), "< Choose One >");
    // row_cp437 gives a string indexed from 0 while text, bg and fg count columns from 1, so index
    // 27 is column 28 and index 55 is column 56.
    EXPECT_EQ(s.row_cp437(10)[27], '\xDA');
    EXPECT_EQ(s.row_cp437(10)[55], '\xBF');
    EXPECT_EQ(s.row_cp437(13)[27], '\xC0');
    EXPECT_EQ(s.row_cp437(13)[55], '\xD9');
    EXPECT_EQ(s.row_cp437(12)[55], '\xB3');
    // Column 29 is the padding between border and text: the highlight covers it on the first
    // choice, while the second choice keeps the menu background.
    EXPECT_EQ(s.bg(11, 29), d.theme().highlight_background);
    EXPECT_EQ(s.bg(12, 29), d.theme().menu_background);
    EXPECT_EQ(s.fg(11, 30), d.theme().hot_letter_color);
    EXPECT_EQ(s.fg(12, 30), d.theme().hot_letter_color);
    // The shadow is the box moved one row down and two columns right: rows 11 to 14, columns 30 to
    // 58. The checks take cells just inside and just outside these edges.
    EXPECT_EQ(s.bg(14, 30), 0);
    EXPECT_EQ(s.bg(14, 58), 0);
    EXPECT_EQ(s.bg(11, 57), 0);
    EXPECT_EQ(s.bg(14, 29), d.theme().screen_background) << "the shadow starts at column 30";
    EXPECT_EQ(s.bg(10, 57), d.theme().screen_background) << "the shadow starts at row 11";
    EXPECT_EQ(s.bg(15, 40), d.theme().screen_background);

    s.send(c.answer);
    // Help opened from the question needs one more key to close it. The question does not return
    // afterwards, which is why this case counts as cancelled.
    if (c.answer == key::kF1) {
      ASSERT_TRUE(s.wait_for_text("< Menu Help >")) << s.screen_dump();
      s.send(key::kEnter);
    }
    if (c.cancelled) {
      EXPECT_TRUE(d.back_to(before)) << "the directory screen, sorted as before";
      EXPECT_FALSE(s.exited());
      s.send(key::kF10);
      ASSERT_TRUE(d.shows(kExitMenu, before));
      s.send(key::kEnter);
      ASSERT_TRUE(wait_for_box(s, kChangedMenu)) << "the change is still there\n" << s.screen_dump();
      // Down and Enter pick "Forget it", so the run ends with the file as it was loaded.
      s.send(std::string(key::kDown) + std::string(key::kEnter));
    }
    EXPECT_TRUE(exited_with(s, 0));
    EXPECT_TRUE(terminal_restored(s));
    EXPECT_FALSE(std::filesystem::exists(d.folder() / "telvanto.dir")) << "saves go to the file loaded";
    EXPECT_EQ(s.raw_output().find("Saving Changes To File") != std::string::npos, c.saved);
    EXPECT_EQ(read_file(d.folder() / "phones.txt"), directory_text(c.saved ? sorted : d.entries()));
  }
}

TEST(Menus, F4AsksBeforeDeletingAndDeletesOnTheFirstChoice) {
  Dialer d(people(5));
  TerminalSession& s = d.s();
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  s.send(key::kDown);
  ASSERT_TRUE(d.view_is(d.entries(), 0, 1));
  const Snapshot before = snapshot(s);

  s.send(key::kF4);
  ASSERT_TRUE(wait_for_box(s, kDeleteMenu)) << s.screen_dump();
  EXPECT_TRUE(d.shows(kDeleteMenu, before));
  s.send(key::kDown);
  EXPECT_TRUE(d.shows(with_choice(kDeleteMenu, 2), before));
  s.send(key::kEnter);
  EXPECT_TRUE(d.back_to(before)) << "\"No do not delete\" keeps the entry";
  s.send(key::kF4);
  ASSERT_TRUE(d.shows(kDeleteMenu, before));
  s.send(key::kEsc);
  EXPECT_TRUE(d.back_to(before)) << "Esc keeps the entry";

  s.send(key::kF4);
  ASSERT_TRUE(d.shows(kDeleteMenu, before));
  s.send(key::kEnter);
  auto remaining = d.entries();
  // The window starts at entry 0, so bar row 1 is entry 1. After the deletion the bar stays on row
  // 1, which now holds the entry that followed.
  remaining.erase(remaining.begin() + 1);
  ASSERT_TRUE(d.view_is(remaining, 0, 1));

  // On a blank row F4 asks nothing.
  s.send(std::string(key::kDown) + std::string(key::kDown) + std::string(key::kDown) + std::string(key::kDown));
  // Four entries remain on rows 0 to 3. Four Downs from row 1 lead to row 5, and the Up below ends
  // on row 4, which is blank as well.
  ASSERT_TRUE(d.view_is(remaining, 0, 5));
  // The question was already drawn several times above, so the search must begin at this point in
  // the output.
  const std::size_t mark = s.raw_output().size();
  // The Up proves that F4 has been handled: once the bar is on row 4, a missing question is a real
  // result and not just a slow one. An open menu would have taken the Up for itself.
  s.send(std::string(key::kF4) + std::string(key::kUp));
  ASSERT_TRUE(d.view_is(remaining, 0, 4));
  EXPECT_EQ(s.raw_output().find("Delete This Entry?", mark), std::string::npos);

  s.send(key::kF10);
  ASSERT_TRUE(wait_for_box(s, kExitMenu)) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(wait_for_box(s, kChangedMenu)) << "a deletion counts as a change\n" << s.screen_dump();
  s.send(std::string(key::kDown) + std::string(key::kEnter));
  EXPECT_TRUE(exited_with(s, 0));
  EXPECT_FALSE(std::filesystem::exists(d.folder() / "telvanto.dir"));
}

TEST(Menus, StoredOutlineStyleShadowAndColoursAppear) {
  TestConfig other;
  other.border_color = 14;
  other.title_color = 15;
  other.text_color = 0;
  other.prompt_color = 13;
  other.highlight_text_color = 15;
  other.hot_letter_color = 9;
  other.screen_foreground = 7;
  other.menu_background = 3;
  other.highlight_background = 5;
  other.screen_background = 1;
  struct Case {
    std::int16_t outline;
    std::int16_t shadow;
  };
  for (const Case& c : {Case{2, 1}, Case{3, 0}, Case{1, 0}}) {
    SCOPED_TRACE("outline " + std::to_string(c.outline) + ", shadow " + std::to_string(c.shadow));
    // Starts from the same colours in each case, so only the outline and the shadow differ.
    TestConfig theme = other;
    theme.outline_style = c.outline;
    theme.shadow_on = c.shadow;
    Dialer d(people(30), theme);
    TerminalSession& s = d.s();
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    ASSERT_TRUE(d.view_is(d.entries(), 0, 0));
    const Snapshot before = snapshot(s);
    s.send(key::kF10);
    ASSERT_TRUE(wait_for_box(s, kExitMenu)) << s.screen_dump();
    EXPECT_TRUE(d.shows(kExitMenu, before));
    // Only style 2 is also compared with literal bytes. The exit menu spans columns 28 to 48,
    // since its longest choice has 17 characters plus 4 for borders and padding; index 47 is
    // therefore the right edge.
    if (c.outline == 2) {
      EXPECT_EQ(s.row_cp437(10).substr(27, 3), "\xC9\xCD\xCD");  // ╔══ before the title
      EXPECT_EQ(s.row_cp437(10)[47], '\xBB');                    // ╗
      EXPECT_EQ(s.row_cp437(11)[27], '\xBA');                    // ║
      EXPECT_EQ(s.row_cp437(13)[27], '\xC8');                    // ╚
      EXPECT_EQ(s.row_cp437(13)[47], '\xBC');                    // ╝
    }
    s.send(key::kEsc);
    EXPECT_TRUE(d.back_to(before));
  }
}

TEST(Menus, TheMouseMovesChoosesAndCancels) {
  Dialer d(people(30));
  TerminalSession& s = d.s();
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  ASSERT_TRUE(d.place_pointer(12, 40));
  const Snapshot before = snapshot(s);

  s.send(key::kF10);
  ASSERT_TRUE(d.shows(kExitMenu, before));
  // Motion counts from the last pointer position, not by the row pointed at: row 13 is the bottom
  // border, yet going there from row 12 moves the highlight from choice 1 to choice 2.
  s.send(mouse::move_to(13, 40));
  EXPECT_TRUE(d.shows(with_choice(kExitMenu, 2), before)) << "one row down: the next choice";
  s.send(mouse::move_to(12, 40));
  EXPECT_TRUE(d.shows(with_choice(kExitMenu, 1), before)) << "one row up: the previous choice";
  s.send(mouse::move_to(13, 40));
  EXPECT_TRUE(d.shows(with_choice(kExitMenu, 2), before));
  // The click also brings the pointer back from row 13 to row 12. As motion alone that would
  // highlight choice 1 and exit; the click must take the choice on its own row, which is choice 2.
  s.send(mouse::click(mouse::kLeft, 12, 40));
  EXPECT_TRUE(d.back_to(before)) << "the left button chose \"Oops wrong button\"";

  s.send(key::kF10);
  ASSERT_TRUE(d.shows(kExitMenu, before));
  s.send(mouse::click(mouse::kRight, 13, 40));
  EXPECT_TRUE(d.back_to(before)) << "the right button cancels";
  EXPECT_FALSE(s.exited());

  s.send(key::kF10);
  ASSERT_TRUE(d.shows(kExitMenu, before));
  s.send(mouse::click(mouse::kLeft, 11, 40));
  EXPECT_TRUE(exited_with(s, 0)) << "the left button chose \"Outta here!\"";
  EXPECT_TRUE(terminal_restored(s));
}

TEST(Menus, ThePointerMovesTheBarAndTheWheelScrollsTheList) {
  Dialer d(people(30));
  TerminalSession& s = d.s();
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  ASSERT_TRUE(d.place_pointer(12, 40));

  s.send(mouse::move_to(13, 40));
  EXPECT_TRUE(d.view_is(d.entries(), 0, 1));
  s.send(mouse::move_to(14, 40));
  EXPECT_TRUE(d.view_is(d.entries(), 0, 2));
  s.send(mouse::move_to(15, 41));  // a column of drift does not beat a row
  EXPECT_TRUE(d.view_is(d.entries(), 0, 3));
  s.send(mouse::move_to(14, 41));
  EXPECT_TRUE(d.view_is(d.entries(), 0, 2));

  // One notch at a time: motion that piles up between two reads of the mouse gives one
  // arrow only, as a fast mouse on the PC did.
  for (int notch = 1; notch <= 25; ++notch) {
    SCOPED_TRACE("wheel down, notch " + std::to_string(notch));
    // Reported at the pointer's last position, so the notch brings no motion that could move the
    // bar as well.
    s.send(mouse::sgr(mouse::kWheelDown, 14, 41));
    // The bar starts on row 2 and stops at row 22, after which the window scrolls. Notch 20 gives
    // top 0 and row 22, notch 21 gives top 1 and row 22, and notch 25 ends with top 5 and row 22.
    ASSERT_TRUE(d.view_is(d.entries(), std::max(0, notch - 20), std::min(22, 2 + notch)));
  }
  for (int notch = 1; notch <= 2; ++notch) {
    SCOPED_TRACE("wheel up, notch " + std::to_string(notch));
    s.send(mouse::sgr(mouse::kWheelUp, 14, 41));
    // Going up, the bar moves inside the window first: rows 21 and 20, with the top still at 5.
    ASSERT_TRUE(d.view_is(d.entries(), 5, 22 - notch));
  }
}

// xterm turns a fast spin of the wheel into several reports in one write: each notch is a row.
TEST(Menus, WheelNotchesThatComeInOneReadEachMoveTheBar) {
  Dialer d(people(30));
  TerminalSession& s = d.s();
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  ASSERT_TRUE(d.place_pointer(5, 10));
  std::string four_down;
  for (int notch = 0; notch < 4; ++notch) four_down += mouse::sgr(mouse::kWheelDown, 5, 10);
  // A single write makes it likely that the program reads all four reports together. Were they
  // merged into one arrow, the bar would stop on row 1 instead of row 4.
  s.send(four_down);
  EXPECT_TRUE(d.view_is(d.entries(), 0, 4));
  // From row 4 the bar goes 3, 2, 3, 2.
  s.send(mouse::sgr(mouse::kWheelUp, 5, 10) + mouse::sgr(mouse::kWheelUp, 5, 10) +
         mouse::sgr(mouse::kWheelDown, 5, 10) + mouse::sgr(mouse::kWheelUp, 5, 10));
  EXPECT_TRUE(d.view_is(d.entries(), 0, 2)) << "up, up, down, up: two rows up";
  EXPECT_TRUE(quit_through_exit_menu(s));
}

}  // namespace
