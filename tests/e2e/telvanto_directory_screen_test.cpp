// The dialer's directory screen in a real terminal: start-up, the bars, the list and
// its highlight bar under the movement keys and the letter jump.
#include <gtest/gtest.h>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"

namespace {

std::string repeat(std::string_view keys, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += keys;
  return out;
}

// Keys to type, then where the window and the bar must be.
struct Step {
  // Both positions count from 0: window_top is the index of the entry on the first list row,
  // bar_row the row within the window. The bar is therefore on entry window_top + bar_row, which
  // may lie past the last entry.
  std::string keys;
  int window_top;
  int bar_row;
};

// Runs all steps in one session, so each step starts from the window and bar the one before it
// left, and inserting or reordering steps changes what the later ones must expect. The ASSERT ends
// the helper at the first mismatch, because later positions would mean nothing after it.
void run_steps(const std::vector<std::string>& entries, const std::vector<Step>& steps) {
  ScratchFolder folder;
  const TestConfig theme = distinct_theme();
  write_file(folder / "phones.txt", directory_text(entries));
  write_config(folder / "tvconfig.dat", theme);
  TerminalSession s(telvanto_options(folder, {"phones.txt"}));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    // The keys of a step go out in one burst and only the final view is checked, not the positions
    // in between.
    s.send(steps[i].keys);
    ASSERT_TRUE(wait_for_list_view(s, entries, steps[i].window_top, steps[i].bar_row, list_colours(theme),
                                   highlight_colours(theme)));
  }
}

TEST(DirectoryScreen, StartsOnTheGivenFileInTheStoredColours) {
  ScratchFolder folder;
  const TestConfig theme = distinct_theme();
  const auto entries = people(5);
  write_file(folder / "phones.txt", directory_text(entries));
  write_config(folder / "tvconfig.dat", theme);
  TerminalSession s(telvanto_options(folder, {"phones.txt"}));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();

  EXPECT_TRUE(wait_for_list_view(s, entries, 0, 0, list_colours(theme), highlight_colours(theme)));
  std::string title = padded(kTitleBar);
  // Index 69 is screen column 70, as columns count from 1. The ten characters of "phones.txt" fill
  // columns 70 to 79 and replace just as many, so the title stays as wide as the row.
  title.replace(69, 10, "phones.txt");  // the file saves go to, at the free end
  EXPECT_EQ(s.row_text(1), title);
  EXPECT_EQ(s.row_text(25), padded(kKeyBar));
  EXPECT_TRUE(cells_have(s, 1, 1, 80, title_colours(theme)));
  EXPECT_TRUE(cells_have(s, 25, 1, 80, prompt_colours(theme)));
  EXPECT_TRUE(s.alt_screen());
  EXPECT_FALSE(s.cursor_visible());
  EXPECT_TRUE(s.mouse_reporting_on());
  EXPECT_FALSE(s.contains("can't find configuration file")) << s.screen_dump();
}

TEST(DirectoryScreen, LoadsTheArgumentElseTelvantoDir) {
  const auto own = people(5);
  const std::vector<std::string> other = {person(40), person(41), person(42)};
  struct Case {
    std::vector<std::string> args;
    bool write_argument_file;
    // Points at `own` or `other`, which are declared before the cases and so outlive them.
    const std::vector<std::string>* shown;
  };
  // The first case leaves phones.txt in the folder without naming it, which shows that it isn't
  // picked up by itself. The second names a file that doesn't exist and falls back to
  // telvanto.dir. The last shows that a second argument changes nothing.
  const std::vector<Case> cases = {
      {{}, true, &other},
      {{"missing.txt"}, false, &other},
      {{"phones.txt"}, true, &own},
      {{"phones.txt", "ignored.txt"}, true, &own},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no argument" : c.args.front());
    ScratchFolder folder;
    const TestConfig theme = distinct_theme();
    write_config(folder / "tvconfig.dat", theme);
    write_file(folder / "telvanto.dir", directory_text(other));
    if (c.write_argument_file) write_file(folder / "phones.txt", directory_text(own));
    TerminalSession s(telvanto_options(folder, c.args));
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    EXPECT_TRUE(wait_for_list_view(s, *c.shown, 0, 0, list_colours(theme), highlight_colours(theme)));
  }
}

TEST(DirectoryScreen, WithoutConfigurationBarsAndListAreReadable) {
  ScratchFolder folder;
  const auto entries = people(5);
  write_file(folder / "telvanto.dir", directory_text(entries));
  TerminalSession s(telvanto_options(folder));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  // Waits for the last of the five entries, so that the single cells read below come from a fully
  // drawn list.
  ASSERT_TRUE(s.wait_for([&] { return s.row_text(screen_row(4)) == padded(entries[4]); })) << s.screen_dump();

  // A cell passes only if it holds a visible character whose colours differ; a blank would prove
  // nothing about legibility. The columns passed in must therefore be ones where text stands.
  const auto readable = [&](int row, int column) {
    const CellInfo c = s.cell(row, column);
    return c.ch != U' ' && c.fg != c.bg;
  };
  EXPECT_TRUE(readable(1, 2)) << "title bar";
  EXPECT_TRUE(readable(25, 2)) << "key bar";
  EXPECT_TRUE(readable(screen_row(0), 1)) << "highlight bar";
  EXPECT_TRUE(readable(screen_row(1), 1)) << "list";
  const CellInfo bar = s.cell(screen_row(0), 1);
  const CellInfo list = s.cell(screen_row(1), 1);
  EXPECT_TRUE(bar.fg != list.fg || bar.bg != list.bg) << "the highlight bar looks like the list";
  // Column 80 is the last of the row, so a bar drawn only as wide as the entry's text would fail
  // here.
  EXPECT_NE(s.bg(screen_row(0), 80), s.bg(screen_row(1), 80)) << "the bar covers the whole row";
  EXPECT_FALSE(s.contains("can't find configuration file")) << s.screen_dump();
}

// The bar stops at both edges: three Ups from row 2 end on row 0, and twenty Downs from row 7 end
// on row 22, the last of the 23 list rows, with the window still at 0.
TEST(DirectoryScreen, DownAndUpMoveTheBarOverAShortList) {
  const std::string down(key::kDown), up(key::kUp);
  run_steps(people(5), {
                           {down, 0, 1},
                           {down + down, 0, 3},
                           {up, 0, 2},
                           {up + up + up, 0, 0},
                           {repeat(down, 7), 0, 7},    // blank rows take the bar too
                           {repeat(down, 20), 0, 22},  // 12 entries or fewer never scroll
                           {std::string(key::kHome), 0, 0},
                       });
}

// The first 22 Downs take the bar to the bottom row and the 23rd scrolls the window to 1. Another
// 22 would make it 23, but it stops at 30 - 12 = 18, where entry 29, the last, stands on row 11.
// The bar stays on row 22, below the entries, and Up then moves the bar without scrolling.
TEST(DirectoryScreen, HoldingDownOverThirtyEntriesStopsWithTheLastOnRow11) {
  const std::string down(key::kDown);
  run_steps(people(30), {
                            {repeat(down, 23), 1, 22},
                            {repeat(down, 22), 18, 22},
                            {repeat(down, 5), 18, 22},
                            {std::string(key::kUp), 18, 21},
                            {std::string(key::kHome), 0, 0},
                        });
}

// A page is 22 entries, one less than the 23 rows, so one entry stays in sight. Paging and End
// keep the bar's row: End goes to 100 - 12 = 88, and PgUp from there to 66. With the bar on row 0,
// Up scrolls instead, from 22 to 21, and two PgUps from there stop at 0.
TEST(DirectoryScreen, PagingAndEndOverAHundredEntries) {
  const std::string down(key::kDown), up(key::kUp), pgdn(key::kPgDn), pgup(key::kPgUp);
  run_steps(people(100), {
                             {repeat(down, 3), 0, 3},
                             {pgdn, 22, 3},
                             {std::string(key::kEnd), 88, 3},
                             {pgup, 66, 3},
                             {repeat(pgdn, 3), 88, 3},  // past the end: clamped as End
                             {std::string(key::kHome), 0, 0},
                             {pgdn, 22, 0},
                             {up, 21, 0},
                             {repeat(pgup, 2), 0, 0},  // before the start: the top
                         });
}

// Each jump searches from the top of the list, not from the bar: Y goes back from window 48 to
// entry 24. The typed letter's case doesn't matter, but the entry must begin with the capital, so
// "g" skips entry 6 and finds 32. The match becomes the top row unless the window would pass 60 -
// 12 = 48; X on entry 49 thus lands on row 49 - 48 = 1.
TEST(DirectoryScreen, LetterJumpsToTheFirstEntryWithThatLetter) {
  auto entries = people(60);       // entry k begins with 'A' + k % 26
  entries[4] = "  " + entries[4];  // blank-led E: never matches
  entries[6][0] = 'g';             // lowercase-led G: never matches
  entries[16][0] = 'q';            // no entry begins with Q
  entries[42][0] = 'q';
  entries[23][0] = 'x';  // first X is entry 49, among the last 12
  const std::string down(key::kDown);
  // A letter without a match leaves the screen as it was, so a check right after it could pass
  // before the key was even handled. The Down sent with it gives a change to wait for, and its
  // result, one row further, shows that the letter moved nothing.
  run_steps(entries, {
                         {repeat(down, 3), 0, 3},
                         {"c", 2, 0},
                         {"Z", 25, 0},
                         {"E", 30, 0},
                         {"g", 32, 0},
                         {down, 32, 1},
                         {"Q" + down, 32, 2},  // no match: nothing moved before the Down
                         {"q" + down, 32, 3},
                         {"X", 48, 1},  // window clamped to entry_count - 12, bar on entry 49
                         {"Y", 24, 0},
                         {"A", 0, 0},
                     });
}

}  // namespace
