// The configuration program in a real terminal, alone and started with F7 from the dialer:
// colours chosen with keys and with the mouse, the file it saves, the terminal handed over
// and back, a tvconfig that cannot be found, and both programs in black and white.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"
#include "tests/support/fake_modem.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBottomLine = "Telvanto configuration program.";
constexpr std::string_view kIntroTitle = "< Configuring Telvanto >";
// The cast makes it comparable with the char bytes of row_cp437, also where char is signed and 177
// turns negative.
constexpr char kShadeCp437 = static_cast<char>(177);

// The bottom line, the box title and the menu bar must all be there after the same read, so a
// half-drawn screen does not pass. The bar text also fixes the columns used below: Colors starts
// at 10, Modem at 26 and Quit at 33, and the entries of their menus start two columns further
// right.
bool wait_tvconfig_ready(TerminalSession& s) {
  return s.wait_for([&] {
    return s.row_text(25).starts_with(kBottomLine) && s.row_text(6).find(kIntroTitle) != std::string::npos &&
           s.row_text(1).starts_with("  Lines  Colors  Shadow  Modem  Quit  ");
  });
}

// Looks at the screen as last read and does not wait; use wait_colours when the change may still
// be on its way.
bool colours_are(const TerminalSession& s, int row, int column, Colours c) {
  return s.fg(row, column) == c.fg && s.bg(row, column) == c.bg;
}

// On a timeout the message gives the colours found at that moment, with the whole screen.
testing::AssertionResult wait_colours(TerminalSession& s, int row, int column, Colours c) {
  if (s.wait_for([&] { return colours_are(s, row, column, c); })) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "cell " << row << "," << column << " is " << s.fg(row, column) << " on "
                                     << s.bg(row, column) << ", not " << c.fg << " on " << c.bg << "\n"
                                     << s.screen_dump();
}

constexpr int kIntroTitleColumn = 28;  // the title centred on the box at (6, 8)

// The byte length of text serves as the number of cells, so text must be ASCII: a box-drawing
// character has three bytes and would make it read two cells too many.
bool wait_text_at(TerminalSession& s, int row, int column, std::string_view text) {
  return s.wait_for([&] { return s.text(row, column, static_cast<int>(text.size())) == text; });
}

TEST(Tvconfig, ColoursChosenWithKeysAndWithTheMouseAreShownAndSaved) {
  ScratchFolder folder;
  const TestConfig stored = distinct_theme();
  write_config(folder / "tvconfig.dat", stored);
  TerminalSession s(tvconfig_options(folder));
  ASSERT_TRUE(wait_tvconfig_ready(s)) << s.screen_dump();
  EXPECT_TRUE(colours_are(s, 6, 8, {stored.border_color, stored.menu_background}));
  EXPECT_EQ(s.text(6, kIntroTitleColumn, 24), kIntroTitle);
  EXPECT_TRUE(colours_are(s, 6, kIntroTitleColumn, {stored.title_color, stored.menu_background}));
  EXPECT_TRUE(colours_are(s, 8, 11, {stored.text_color, stored.menu_background}));
  // Compared in CP437 because there each column is one byte, so 80 equal bytes mean 80 shaded
  // cells.
  EXPECT_EQ(s.row_cp437(24), std::string(80, kShadeCp437));
  EXPECT_TRUE(colours_are(s, 24, 1, {stored.screen_foreground, stored.screen_background}));

  // Keys: Colors, "Border lines", Red.
  s.send("C");
  s.send(key::kEnter);
  ASSERT_TRUE(wait_text_at(s, 3, 12, "Menu background")) << s.screen_dump();
  // "Menu background" is on row 3 and has the bar, so one step reaches "Border lines" on row 4.
  s.send(key::kDown);
  s.send(key::kEnter);
  // The last of sixteen colours. Colour 15 on row 22 puts colour 0 on row 7, so each colour n is
  // on row 7 + n.
  ASSERT_TRUE(wait_text_at(s, 22, 22, "Bright white")) << s.screen_dump();
  // Four steps from colour 0 reach 4, which is red in PC numbering.
  for (int i = 0; i < 4; ++i) s.send(key::kDown);
  s.send(key::kEnter);
  EXPECT_TRUE(wait_colours(s, 6, 8, {4, stored.menu_background})) << "the new border at once";

  // The mouse: a click on Colors opens its menu, one row of motion is one step down, a click
  // on the choice highlighted takes "Title" and then Green.
  s.send(mouse::move_to(12, 40));
  // Column 11 lies within the word Colors, which covers columns 10 to 15 of the bar.
  s.send(mouse::click(mouse::kLeft, 1, 11));
  ASSERT_TRUE(wait_text_at(s, 3, 12, "Menu background")) << s.screen_dump();
  // The distance moved counts, not the place pointed at: the pointer on row 2 highlights row 4,
  // and on row 3 it highlights row 5, "Title". Waiting for each highlight makes sure that one step
  // is done before the next motion is sent.
  for (int row = 2; row <= 3; ++row) {
    s.send(mouse::move_to(row, 11));
    ASSERT_TRUE(wait_colours(s, row + 2, 13, {stored.highlight_text_color, stored.highlight_background}));
  }
  s.send(mouse::click(mouse::kLeft, 5, 13));
  ASSERT_TRUE(wait_text_at(s, 22, 22, "Bright white")) << s.screen_dump();
  // Again two steps, now from colour 0 on row 7: the highlight goes to row 8 and then to row 9,
  // which is Green, colour 2.
  for (int row = 6; row <= 7; ++row) {
    s.send(mouse::move_to(row, 13));
    ASSERT_TRUE(wait_colours(s, row + 2, 23, {stored.highlight_text_color, stored.highlight_background}));
  }
  s.send(mouse::click(mouse::kLeft, 9, 23));
  EXPECT_TRUE(wait_colours(s, 6, kIntroTitleColumn, {2, stored.menu_background})) << "the new title at once";

  s.send("Q");
  s.send(key::kEnter);
  ASSERT_TRUE(wait_text_at(s, 3, 35, "Save changes and quit")) << s.screen_dump();
  // The bar starts on "Save changes and quit", so Enter alone takes it.
  s.send(key::kEnter);
  EXPECT_TRUE(exited_with(s, 0));
  EXPECT_TRUE(terminal_restored(s));
  // The whole file is compared with the stored settings plus the two changes, so a setting altered
  // by accident fails the test too.
  TestConfig expected = stored;
  expected.border_color = 4;
  expected.title_color = 2;
  EXPECT_EQ(read_file(folder / "tvconfig.dat"), config_file_text(expected));
}

// The dialer on five entries, its serial ports pointing nowhere. PATH leads nowhere either,
// so the tvconfig found is the one beside the dialer, never one installed on the machine.
struct DialerFolder {
  // Both members are initialised before this body runs, although they are declared below it. A
  // test that changes theme afterwards must write the file again.
  DialerFolder() {
    write_file(folder / "telvanto.dir", directory_text(people(5)));
    write_config(folder / "tvconfig.dat", theme);
  }
  PtyOptions options() const {
    PtyOptions o = telvanto_options(folder);
    o.env.emplace_back("PATH", (folder / "no-programs").string());
    return o;
  }
  // The tests declare the DialerFolder before the session, so the session is destroyed first and
  // the folder is still there while the program runs.
  ScratchFolder folder;
  TestConfig theme = distinct_theme();
};

TEST(Setup, F7RunsTvconfigAndTheDialerTakesOverItsSettings) {
  DialerFolder d;
  TerminalSession s(d.options());
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  s.send(key::kF7);
  ASSERT_TRUE(wait_tvconfig_ready(s)) << "tvconfig is found beside the dialer\n" << s.screen_dump();
  EXPECT_TRUE(colours_are(s, 6, 8, {d.theme.border_color, d.theme.menu_background}));
  // Waited for, because the cursor may be switched on only after the texts that
  // wait_tvconfig_ready looks for.
  EXPECT_TRUE(s.wait_for([&] { return s.cursor_visible(); })) << "tvconfig shows the cursor the dialer hides";
  EXPECT_TRUE(s.mouse_reporting_on());

  // Colors, "Screen background", Magenta; then save and quit.
  s.send("C");
  s.send(key::kEnter);
  ASSERT_TRUE(wait_text_at(s, 3, 12, "Menu background")) << s.screen_dump();
  // End jumps to the last entry of the menu, "Screen background".
  s.send(key::kEnd);
  s.send(key::kEnter);
  // A background has only eight colours, so the list ends with 7 on row 14 instead of 15 on row
  // 22.
  ASSERT_TRUE(wait_text_at(s, 14, 22, "White")) << s.screen_dump();
  // Five steps from colour 0 reach 5, magenta.
  for (int i = 0; i < 5; ++i) s.send(key::kDown);
  s.send(key::kEnter);
  ASSERT_TRUE(wait_colours(s, 24, 1, {d.theme.screen_foreground, 5})) << "the screen rebuilt in magenta";
  s.send("Q");
  s.send(key::kEnter);
  ASSERT_TRUE(wait_text_at(s, 3, 35, "Save changes and quit")) << s.screen_dump();
  s.send(key::kEnter);

  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  TestConfig changed = d.theme;
  changed.screen_background = 5;
  EXPECT_TRUE(wait_for_list_view(s, people(5), 0, 0, list_colours(changed), highlight_colours(changed)));
  EXPECT_TRUE(s.alt_screen());
  // Both programs write to the same pseudo-terminal, so the history holds the modes of both; the
  // last change decides, and it must be the dialer setting them again.
  EXPECT_TRUE(s.mouse_reporting_on()) << "the dialer has the mouse again";
  EXPECT_FALSE(s.cursor_visible());
  s.send(key::kDown);
  EXPECT_TRUE(wait_for_list_view(s, people(5), 0, 1, list_colours(changed), highlight_colours(changed)))
      << "keys reach the dialer again";
  EXPECT_EQ(s.screen_text().find("can't find"), std::string::npos);
  EXPECT_TRUE(quit_through_exit_menu(s));
  EXPECT_TRUE(terminal_restored(s));
  // The dialer has left the alternate screen by now, so this reads the main one. Text written
  // there between the two programs would still be standing.
  const std::string main_screen = s.screen_text();
  // screen_text turns empty cells into spaces and ends each row with a newline, so finding no
  // other character means that the screen is blank.
  EXPECT_EQ(main_screen.find_first_not_of(" \n"), std::string::npos)
      << "nothing stray on the main screen after both programs\n"
      << s.screen_dump();
  EXPECT_EQ(read_file(d.folder / "tvconfig.dat"), config_file_text(changed));
}

// The real tvconfig moves the modem to COM2 and puts the default init string back with
// Alt-D: COM1 gets nothing more, COM2 gets the new init string.
TEST(Setup, F7MovesTheModemToTheNewPortWithTheNewInitString) {
  DialerFolder d;
  d.theme.init_string = "ATE0V1";
  // The constructor has already saved the theme with its former init string, so the file is
  // written once more before the dialer starts.
  write_config(d.folder / "tvconfig.dat", d.theme);
  // The modems exist before the session, since the dialer gets their paths through its
  // environment.
  FakeModem first, second;
  PtyOptions options = d.options();
  options.env.emplace_back("TELVANTO_COM1", first.path());
  options.env.emplace_back("TELVANTO_COM2", second.path());
  TerminalSession s(std::move(options));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  // The init string is sent padded to 40 characters and closed by a carriage return: 6 + 34 here,
  // 14 + 26 for the default one below.
  const std::string old_init = "ATE0V1" + std::string(34, ' ') + "\r";
  // The first port must have its init string before F7; the comparison at the end relies on
  // nothing else having arrived.
  ASSERT_TRUE(first.wait_for(old_init)) << first.received();

  s.send(key::kF7);
  ASSERT_TRUE(wait_tvconfig_ready(s)) << s.screen_dump();
  s.send("M");
  s.send(key::kEnter);
  ASSERT_TRUE(wait_text_at(s, 3, 28, "Comport")) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(wait_text_at(s, 5, 32, "Com 2")) << s.screen_dump();
  s.send(key::kDown);
  s.send(key::kEnter);
  // The menu was on the screen a moment ago, so its absence now means that it has closed and not
  // that it is still to come.
  ASSERT_TRUE(s.wait_for_text_gone("< Modem Settings >")) << "both menus closed\n" << s.screen_dump();
  s.send(key::kEnter);  // the bar is still on Modem
  ASSERT_TRUE(wait_text_at(s, 7, 28, "Initialization string")) << s.screen_dump();
  s.send(key::kEnd);
  s.send(key::kEnter);
  // The editor discards keys typed before it starts: wait until it shows the field.
  ASSERT_TRUE(wait_text_at(s, 5, 7, "ATE0V1    ")) << s.screen_dump();
  // Two literals, because a hex escape takes in every hex digit that follows: in "\x1bd" the d
  // would become part of the number. Alt-D arrives as escape and then d.
  s.send(
      "\x1b"
      "d");
  // The blanks after the string are part of the check: they show that the field ends there.
  ASSERT_TRUE(wait_text_at(s, 5, 7, "ATE0Q0M1X4V1L1    ")) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text_gone("< Initialization String >")) << s.screen_dump();
  s.send("Q");
  s.send(key::kEnter);
  ASSERT_TRUE(wait_text_at(s, 3, 35, "Save changes and quit")) << s.screen_dump();
  s.send(key::kEnter);

  // Only the dialer, running again with the saved settings, opens the new port, so this also waits
  // for its return from tvconfig.
  EXPECT_TRUE(second.wait_for("ATE0Q0M1X4V1L1" + std::string(26, ' ') + "\r")) << second.received();
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  EXPECT_EQ(first.received(), old_init) << "the old port got nothing more";
  EXPECT_TRUE(quit_through_exit_menu(s));
}

TEST(Setup, F7WithoutATvconfigToFindBeepsAndChangesNothing) {
  DialerFolder d;
  // The dialer alone in a folder of its own, which is also the whole PATH.
  const fs::path bin = d.folder / "bin";
  fs::create_directory(bin);
  fs::copy_file(TELVANTO_BINARY, bin / "telvanto");
  // Does not use d.options(), which would add a PATH of its own; the data files still come from
  // d.folder.
  PtyOptions options = telvanto_options(d.folder);
  // The copy is the one that runs, so the folder beside the dialer is bin, where there is no
  // tvconfig.
  options.argv[0] = (bin / "telvanto").string();
  options.env.emplace_back("PATH", bin.string());  // replaces the one the session inherits
  TerminalSession s(std::move(options));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  ASSERT_TRUE(wait_for_list_view(s, people(5), 0, 0, list_colours(d.theme), highlight_colours(d.theme)));
  // Taken only once the whole list is shown, as the screen is later compared with it cell by cell.
  const Snapshot before = snapshot(s);
  // The raw output goes back to the start of the program, so earlier bells are counted and
  // subtracted.
  const std::size_t bells_before =
      static_cast<std::size_t>(std::count(s.raw_output().begin(), s.raw_output().end(), '\a'));

  s.send(key::kF7);
  const Box error = {
      10, 18, {"< ERROR DETECTED >", " ", "       Cannot spawn program       ", " ", "<Press any key...>"}};
  ASSERT_TRUE(wait_for_box(s, error)) << s.screen_dump();
  EXPECT_TRUE(box_is(s, error, d.theme, before));
  // Counted as soon as the box is seen, without a further wait, so the three bells must come no
  // later than the box.
  EXPECT_EQ(static_cast<std::size_t>(std::count(s.raw_output().begin(), s.raw_output().end(), '\a')), bells_before + 3);
  EXPECT_TRUE(s.alt_screen()) << "the screen was never handed over";
  s.send("x");
  // The result is dropped on purpose: the check on the next line fails if the screen did not come
  // back, and reports how it differs.
  s.wait_for([&] { return static_cast<bool>(screen_is(s, before)); });
  EXPECT_TRUE(screen_is(s, before));
  EXPECT_TRUE(quit_through_exit_menu(s));
  EXPECT_EQ(read_file(d.folder / "tvconfig.dat"), config_file_text(d.theme));
}

// Without colour, reverse video shows a coloured background and bold a bright colour.
// Stored: bars bright white on black, the list on blue, the bar bright white on black,
// boxes bright white on black in double lines without a shadow.
TestConfig black_and_white_config() {
  TestConfig c;
  c.border_color = 15;
  c.title_color = 15;
  c.text_color = 15;
  c.prompt_color = 15;
  c.highlight_text_color = 15;
  c.hot_letter_color = 15;
  c.screen_foreground = 7;
  c.menu_background = 0;
  c.highlight_background = 0;
  // The one background here that is not black, so within the stored colours reverse video marks
  // the screen background and nothing else.
  c.screen_background = 1;
  c.outline_style = 2;
  c.shadow_on = 0;
  return c;
}

// Bright white on black, 15 on 0, is bold and not lit; 7 on 1 is lit and not bold. A cell not yet
// drawn is neither, so a test for absence needs a finished screen first.
bool lit(const TerminalSession& s, int row, int column) { return s.cell(row, column).reverse; }
bool bold(const TerminalSession& s, int row, int column) { return s.cell(row, column).bold; }

TEST(BlackAndWhite, TheDialerUsesTheStoredColoursForItsScreenAndTheInitialOnesForItsBoxes) {
  DialerFolder d;
  write_config(d.folder / "tvconfig.dat", black_and_white_config());
  PtyOptions options = telvanto_options(d.folder);
  options.env.emplace_back("NO_COLOR", "1");
  TerminalSession s(std::move(options));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  // Row 1 of the list, because row 0 has the highlight bar, whose background is black.
  ASSERT_TRUE(s.wait_for([&] { return lit(s, screen_row(1), 1); })) << "the list on blue";
  EXPECT_TRUE(bold(s, 1, 2) && !lit(s, 1, 2)) << "the title bar: bright white on black";
  EXPECT_TRUE(bold(s, 25, 2) && !lit(s, 25, 2)) << "the key bar";
  EXPECT_TRUE(bold(s, screen_row(0), 1) && !lit(s, screen_row(0), 1)) << "the highlight bar";

  s.send(key::kF10);
  ASSERT_TRUE(wait_for_box(s, kExitMenu)) << s.screen_dump();
  EXPECT_EQ(s.text(10, 28, 1), "╔") << "the outline from the file";
  // The initial colours give the opposite of the file's bright white on black, which would be bold
  // and not lit.
  EXPECT_TRUE(lit(s, 10, 28) && !bold(s, 10, 28)) << "the box in the initial black on light grey";
  EXPECT_TRUE(lit(s, 14, 40)) << "no shadow: the list row below shows as before";
  s.send(key::kEnter);
  EXPECT_TRUE(exited_with(s, 0));
}

TEST(BlackAndWhite, TvconfigShowsEveryStoredSetting) {
  ScratchFolder folder;
  write_config(folder / "tvconfig.dat", black_and_white_config());
  PtyOptions options = tvconfig_options(folder);
  options.env.emplace_back("NO_COLOR", "1");
  TerminalSession s(std::move(options));
  ASSERT_TRUE(wait_tvconfig_ready(s)) << s.screen_dump();
  // Read as one cell: the character is three bytes long, so its length would not do as a cell
  // count.
  EXPECT_EQ(s.text(6, 8, 1), "╔");
  EXPECT_TRUE(bold(s, 6, 8) && !lit(s, 6, 8)) << "the border: bright white on black";
  EXPECT_TRUE(bold(s, 8, 10) && !lit(s, 8, 10)) << "the text";
  EXPECT_EQ(s.text(22, 12, 1), "▒");
  EXPECT_TRUE(lit(s, 22, 12)) << "no shadow: the background on blue";
  EXPECT_TRUE(lit(s, 24, 1));
  s.send("Q");
  s.send(key::kEnter);
  ASSERT_TRUE(wait_text_at(s, 3, 35, "Save changes and quit")) << s.screen_dump();
  // Moves past "Save changes and quit" to the entry after it; leaving that way must also end with
  // status 0 and a restored terminal.
  s.send(key::kDown);
  s.send(key::kEnter);
  EXPECT_TRUE(exited_with(s, 0));
  EXPECT_TRUE(terminal_restored(s));
}

}  // namespace
