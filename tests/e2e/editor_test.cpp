// The entry editor in a real terminal: F2 on the bar's row kept and saved, F2 undone, help
// inside the editor, F3 appending on the first blank row and inserting before an entry.
#include <gtest/gtest.h>

#include "tests/e2e/dialer_session.h"
#include "tests/e2e/keys.h"

namespace {

const Box kKeepMenu = {
    10, 28, {" < Keep Changes? >  ", "Yes, Keep Changes", "Oops, Undo Changes", "< Choose One >"}, 1};
constexpr Colours kEditing = {15, 1};

// Joins the keys so that they go out in one send, with no wait for the screen between them.
std::string keys(std::initializer_list<std::string_view> parts) {
  std::string bytes;
  for (std::string_view part : parts) bytes += part;
  return bytes;
}

// The editor shows the field on the row in its colours with the cursor at column.
testing::AssertionResult editing(TerminalSession& s, int row, std::string_view text, int column) {
  // The outcome of the wait is ignored on purpose: the checks below look again and report whether
  // the text or the cursor was wrong. Colours come last, over all 80 columns, so the blanks after
  // the text count too.
  s.wait_for([&] { return s.row_cp437(row) == padded(text) && s.cursor_visible() && s.cursor_column() == column; });
  if (s.row_cp437(row) != padded(text))
    return testing::AssertionFailure() << "row " << row << " is not \"" << text << "\"\n" << s.screen_dump();
  if (!s.cursor_visible() || s.cursor_row() != row || s.cursor_column() != column)
    return testing::AssertionFailure() << "cursor at (" << s.cursor_row() << "," << s.cursor_column() << "), expected ("
                                       << row << "," << column << ")";
  return cells_have(s, row, 1, 80, kEditing);
}

TEST(Editor, F2EditKeptThenSavedWithF9) {
  Dialer d({"Alpha Avery 555-0100", "Bravo Bell 555-0101", "Carla Cole 555-0102"});
  TerminalSession& s = d.s();
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  s.send(key::kDown);
  // The bar's row counts from 0 within the list, while the editor's row is a screen row: bar row 1
  // is screen row 3.
  ASSERT_TRUE(d.view_is(d.entries(), 0, 1));

  s.send(key::kF2);
  ASSERT_TRUE(editing(s, 3, "Bravo Bell 555-0101", 1));
  // From column 1 the two word jumps go to column 7 (Bell) and column 12 (555). Six characters are
  // inserted there, making the 19 characters 25, so End puts the cursor at column 26.
  s.send(keys({"\x1b[1;5C", "\x1b[1;5C", "(212) ", key::kEnd}));  // Ctrl-Right twice, type, End
  ASSERT_TRUE(editing(s, 3, "Bravo Bell (212) 555-0101", 26));
  // Taken while the editor is still open, because the menu is drawn over that screen and
  // everything around the box must stay as it is here.
  const Snapshot edited = snapshot(s);
  s.send(key::kEnter);
  ASSERT_TRUE(d.shows(kKeepMenu, edited));
  s.send(key::kEnter);
  const std::vector<std::string> after = {"Alpha Avery 555-0100", "Bravo Bell (212) 555-0101", "Carla Cole 555-0102"};
  ASSERT_TRUE(d.view_is(after, 0, 1));
  EXPECT_FALSE(s.cursor_visible());

  s.send(key::kF9);
  ASSERT_TRUE(s.wait_for_text("Saving Changes To File")) << s.screen_dump();
  ASSERT_TRUE(s.wait_for_text_gone("Saving Changes To File")) << s.screen_dump();
  EXPECT_EQ(read_file(d.folder() / "phones.txt"), directory_text(after)) << "saved to the file it was loaded from";
  EXPECT_TRUE(quit_through_exit_menu(s)) << "saved: the exit asks nothing more";
}

TEST(Editor, F2UndoneAndF1InsideTheEditor) {
  Dialer d(people(5));
  TerminalSession& s = d.s();
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  s.send(keys({key::kDown, key::kDown}));
  ASSERT_TRUE(d.view_is(d.entries(), 0, 2));
  const Snapshot before = snapshot(s);
  const std::string entry = d.entries()[2];

  s.send(key::kF2);
  ASSERT_TRUE(editing(s, 4, entry, 1));
  // With an entry beginning "abcdef" this gives "XYdef": two letters replaced, the third removed,
  // and the cursor left at column 3.
  s.send(keys({"\x1b[2~", "XY", "\x1b[3~"}));  // Ins: overwrite two letters, Del the third
  const std::string changed = "XY" + entry.substr(3);
  ASSERT_TRUE(editing(s, 4, changed, 3));
  const Snapshot edited = snapshot(s);
  s.send(key::kF1);
  ASSERT_TRUE(s.wait_for_text(" 1 of 2")) << s.screen_dump();
  s.send(key::kEsc);
  ASSERT_TRUE(editing(s, 4, changed, 1)) << "resumes on the same line at column 1";
  EXPECT_TRUE(screen_is(s, edited)) << "the help leaves the editor's screen as it was";
  s.send("z");  // insert mode again
  // In overwrite mode the z would have replaced the X. Inserting moves the whole text right by
  // one, and the cut at 79 characters keeps the expected row within 80 columns.
  ASSERT_TRUE(editing(s, 4, "z" + changed.substr(0, 79), 2));

  s.send(key::kEsc);
  ASSERT_TRUE(s.wait_for_text("Oops, Undo Changes")) << s.screen_dump();
  // Down is needed because the menu opens on the choice that keeps the changes.
  s.send(keys({key::kDown, key::kEnter}));
  EXPECT_TRUE(d.back_to(before)) << "undone: the entry and the screen exactly as before";
  s.send(key::kF10);
  ASSERT_TRUE(wait_for_box(s, kExitMenu)) << s.screen_dump();
  s.send(key::kEnter);
  EXPECT_TRUE(exited_with(s, 0)) << "an undone edit is no change to save\n" << s.screen_dump();
}

TEST(Editor, F3AppendsOnTheFirstBlankRowAndInsertsBeforeAnEntry) {
  Dialer d({"Alpha Avery 555-0100", "Carla Cole 555-0102"});
  TerminalSession& s = d.s();
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  // Two entries fill bar rows 0 and 1, so two Downs reach row 2, the first blank one.
  s.send(keys({key::kDown, key::kDown}));
  ASSERT_TRUE(d.view_is(d.entries(), 0, 2));

  s.send(key::kF3);
  ASSERT_TRUE(editing(s, 4, "", 1));
  s.send(keys({"Delta Dunn", "\t", "555-0103"}));
  // The name ends at column 10 and Tab moves on from column 11 to 15. The eight characters of the
  // number then end at column 22, leaving the cursor at 23.
  ASSERT_TRUE(editing(s, 4, "Delta Dunn    555-0103", 23));
  s.send(keys({key::kEnter, key::kEnter}));
  std::vector<std::string> now = {"Alpha Avery 555-0100", "Carla Cole 555-0102", "Delta Dunn    555-0103"};
  ASSERT_TRUE(d.view_is(now, 0, 2));

  s.send(key::kUp);
  ASSERT_TRUE(d.view_is(now, 0, 1));
  s.send(key::kF3);
  ASSERT_TRUE(editing(s, 3, "Delta Dunn    555-0103", 1)) << "the text of the last F3 comes back";
  s.send(keys({"\x1b[1;5F", "Bravo Bell 555-0101", key::kEnter, key::kEnter}));  // Ctrl-End blanks it first
  // The bar stood on Carla at index 1, so the new entry takes that index and Carla and Delta move
  // down by one.
  now.insert(now.begin() + 1, "Bravo Bell 555-0101");
  ASSERT_TRUE(d.view_is(now, 0, 1));

  s.send(key::kF10);
  ASSERT_TRUE(wait_for_box(s, kExitMenu)) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text("< Directory Has Changed >")) << s.screen_dump();
  // The choice the box opens on saves and then leaves, so the file is read only after the exit.
  s.send(key::kEnter);
  EXPECT_TRUE(exited_with(s, 0));
  EXPECT_EQ(read_file(d.folder() / "phones.txt"), directory_text(now)) << "saved to the file it was loaded from";
}

}  // namespace
