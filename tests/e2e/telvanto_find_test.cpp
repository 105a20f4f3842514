// Find on the real program: "/" and Ctrl-F open the find box, Enter moves the bar to the
// next entry holding the text (the window as for the letter jump, going round to the top),
// the box keeps its text, no match beeps and moves nothing, Esc puts the screen back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"

namespace {

constexpr std::string_view kCtrlF = "\x06";
const Box kFindBox = {10, 19, {"< Find >", " ", std::string(40, ' '), " ", "< Enter finds, Esc closes >"}};
constexpr int kFieldRow = 12;
constexpr int kFieldColumn = 21;

class Find : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(folder_ / "telvanto.dir", directory_text(entries_));
    write_config(folder_ / "tvconfig.dat", theme_);
    session_ = std::make_unique<TerminalSession>(telvanto_options(folder_));
    ASSERT_TRUE(wait_ready(*session_)) << session_->screen_dump();
  }
  void TearDown() override { EXPECT_TRUE(quit_through_exit_menu(*session_)); }

  // Opens the box with `opener`, waits for it, types `keys`, waits for the field to show
  // `shown` and ends with `end`.
  void find(std::string_view opener, std::string_view keys, std::string_view shown, std::string_view end) {
    TerminalSession& s = *session_;
    s.send(opener);
    ASSERT_TRUE(s.wait_for_text("< Find >")) << s.screen_dump();
    s.send(keys);
    std::string field(shown);
    field.resize(40, ' ');
    ASSERT_TRUE(s.wait_for([&] { return s.text(kFieldRow, kFieldColumn, 40) == field; })) << s.screen_dump();
    s.send(end);
    ASSERT_TRUE(s.wait_for_text_gone("< Find >")) << s.screen_dump();
  }

  testing::AssertionResult view_is(int window_top, int bar_row) {
    return wait_for_list_view(*session_, entries_, window_top, bar_row, list_colours(theme_),
                              highlight_colours(theme_));
  }

  ScratchFolder folder_;
  TestConfig theme_ = distinct_theme();
  std::vector<std::string> entries_ = people(40);  // entries 3 and 29 share the surname Dunvarren
  std::unique_ptr<TerminalSession> session_;
};

TEST_F(Find, EnterMovesTheBarToTheNextEntryHoldingTheTextGoingRound) {
  find("/", "dunVARREN", "dunVARREN", key::kEnter);
  EXPECT_TRUE(view_is(3, 0));
  // The box keeps the text: Ctrl-F then Enter finds the next, near the end, where the window
  // stops with the last entry on list row 11 and the bar on the entry found.
  find(kCtrlF, "", "dunVARREN", key::kEnter);
  EXPECT_TRUE(view_is(28, 1));
  find("/", "", "dunVARREN", key::kEnter);
  EXPECT_TRUE(view_is(3, 0));
  // The number part is searched too; the bar's own entry is the last one looked at.
  find("/", "\x1b[H\x1b[1;5F555-0103", "555-0103", key::kEnter);  // Home, Ctrl-End: a new text
  EXPECT_TRUE(view_is(3, 0));
}

TEST_F(Find, TheFieldIsEditedInTheHighlightColours) {
  TerminalSession& s = *session_;
  s.send("/");
  ASSERT_TRUE(wait_for_box(s, kFindBox)) << s.screen_dump();
  s.send("Fennimore");
  ASSERT_TRUE(s.wait_for_text("Fennimore"));
  EXPECT_TRUE(cells_have(s, kFieldRow, kFieldColumn, kFieldColumn + 39, highlight_colours(theme_)));
  EXPECT_TRUE(s.cursor_visible());
  s.send(key::kEnter);
  EXPECT_TRUE(view_is(5, 0));
  EXPECT_TRUE(s.wait_for([&] { return !s.cursor_visible(); }));
}

TEST_F(Find, NoMatchBeepsAndEscClosesWithNothingMoved) {
  TerminalSession& s = *session_;
  s.send(key::kDown);
  ASSERT_TRUE(view_is(0, 1));
  const Snapshot before = snapshot(s);
  const std::size_t bells = std::count(s.raw_output().begin(), s.raw_output().end(), '\a');
  find("/", "Nobody", "Nobody", key::kEnter);
  EXPECT_TRUE(s.wait_for(
      [&] { return std::count(s.raw_output().begin(), s.raw_output().end(), '\a') > static_cast<long>(bells); }));
  EXPECT_TRUE(view_is(0, 1));
  EXPECT_TRUE(screen_is(s, before));

  find(kCtrlF, "\x1b[H\x1b[1;5FFennimore", "Fennimore", key::kEsc);
  EXPECT_TRUE(screen_is(s, before));
  // The right button closes the box as Esc does.
  find("/", "", "Fennimore", mouse::sgr(mouse::kRight, 12, 30) + mouse::sgr(mouse::kRight, 12, 30, true));
  EXPECT_TRUE(screen_is(s, before));
}

TEST(FindInUtf8, AUtf8DirectoryIsSearchedAsTheScreenShowsIt) {
  ScratchFolder folder;
  const TestConfig theme = distinct_theme();
  write_config(folder / "tvconfig.dat", theme);
  // CP437 has u-umlaut (shown as itself) but no L-stroke (shown as the placeholder).
  write_file(folder / "telvanto.dir", "Abernook, Ann   555-0100\n\xC5\x81ukasz M\xC3\xBCller   555-0101\n");
  TerminalSession s(telvanto_options(folder));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  s.send("/");
  ASSERT_TRUE(s.wait_for_text("< Find >")) << s.screen_dump();
  s.send(
      "M\xC3\x9C"
      "LLER");  // typed in UTF-8, capital U-umlaut: not the same letter as u-umlaut
  ASSERT_TRUE(s.wait_for_text("M\xC3\x9CLLER")) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text_gone("< Find >"));
  const Colours bar = highlight_colours(theme);
  EXPECT_TRUE(s.wait_for([&] { return cells_have(s, screen_row(0), 1, 80, bar); })) << "no match: the bar stays";
  EXPECT_EQ(s.row_cp437(screen_row(1)).substr(0, 24), "\xFEukasz M\x81ller   555-0101");

  s.send("/");
  ASSERT_TRUE(s.wait_for_text("< Find >")) << s.screen_dump();
  s.send("\x1b[H\x1b[1;5F\xC3\xBCLLER");  // Home, Ctrl-End, a new text with the small u-umlaut
  ASSERT_TRUE(s.wait_for_text("\xC3\xBCLLER")) << s.screen_dump();
  s.send(key::kEnter);
  EXPECT_TRUE(s.wait_for([&] { return cells_have(s, screen_row(1), 1, 80, bar); })) << s.screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(s));
}

}  // namespace
