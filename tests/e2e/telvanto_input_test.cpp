// Input the user cannot see acting, and clicks and releases that terminals report in ways
// of their own: a terminal one row short, a click that comes with the pointer somewhere
// new, a release that never comes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"

namespace {

constexpr std::string_view kFocusOut = "\x1b[O";
constexpr std::string_view kAskFor80x25 = "\x1b[8;25;80t";

struct Folder {
  ScratchFolder folder;
  TestConfig theme = distinct_theme();
  std::vector<std::string> entries;
  explicit Folder(int count) : entries(people(count)) {
    write_file(folder / "phones.txt", directory_text(entries));
    write_config(folder / "tvconfig.dat", theme);
  }
  PtyOptions options(int rows = 25) const {
    PtyOptions o = telvanto_options(folder, {"phones.txt"});
    o.rows = rows;
    return o;
  }
  testing::AssertionResult view_is(TerminalSession& s, const std::vector<std::string>& shown, int top, int bar) const {
    return wait_for_list_view(s, shown, top, bar, list_colours(theme), highlight_colours(theme));
  }
};

std::string cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out += part;
  return out;
}

// F4 and its "Yes", F9 and F10 with "Outta here!": all of it would delete, save and quit.
std::string destructive_keys() {
  return cat({key::kF4, key::kEnter, key::kF9, key::kF8, key::kF9, key::kF10, key::kEnter});
}

TEST(TooSmallTerminal, KeysAndClicksDoNothingUntilItGrowsThenTheScreenIsAsItWas) {
  Folder f(30);
  TerminalSession s(f.options(24));
  ASSERT_TRUE(s.wait_for_text("The terminal must be at least 80x25; it is 80x24.")) << s.screen_dump();
  EXPECT_TRUE(s.contains("Make the window larger")) << s.screen_dump();
  EXPECT_NE(s.raw_output().find(kAskFor80x25), std::string::npos) << "the full size is asked for";

  s.send(destructive_keys());
  s.send(mouse::click(mouse::kLeft, 12, 40) + std::string(key::kDown) + std::string(key::kDown));
  // Give the program time to act wrongly: the notice stays and nothing is written.
  EXPECT_FALSE(s.wait_for([&] { return s.exited() || std::filesystem::exists(f.folder / "telvanto.dir"); },
                          std::chrono::milliseconds(1500)));
  EXPECT_FALSE(s.exited()) << s.screen_dump();
  EXPECT_FALSE(std::filesystem::exists(f.folder / "telvanto.dir"));

  s.resize(25, 80);
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  EXPECT_TRUE(f.view_is(s, f.entries, 0, 0)) << "no entry deleted, the bar where it started";
  EXPECT_FALSE(s.contains("Exit to DOS")) << s.screen_dump();
  EXPECT_EQ(read_file(f.folder / "phones.txt"), directory_text(f.entries));

  s.send(key::kDown);
  EXPECT_TRUE(f.view_is(s, f.entries, 0, 1)) << "keys act again";
  EXPECT_TRUE(quit_through_exit_menu(s));
  EXPECT_EQ(s.raw_output().find("\x1b[8;24;80t"), std::string::npos)
      << "the terminal never took the request: no size to give back";
}

// A terminal that takes the size request resizes itself; the old size is given back.
TEST(TooSmallTerminal, ATerminalThatTakesTheSizeRequestShowsTheScreenAndGetsItsSizeBack) {
  Folder f(5);
  TerminalSession s(f.options(24));
  ASSERT_TRUE(s.wait_for([&] { return s.raw_output().find(kAskFor80x25) != std::string::npos; })) << s.screen_dump();
  s.resize(25, 80);
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  EXPECT_TRUE(f.view_is(s, f.entries, 0, 0));
  EXPECT_TRUE(quit_through_exit_menu(s));
  const std::string& out = s.raw_output();
  const std::size_t restore = out.rfind("\x1b[8;24;80t");
  ASSERT_NE(restore, std::string::npos) << "the old size is given back at exit";
  EXPECT_GT(restore, out.rfind("F1=Hlp"));
  EXPECT_TRUE(terminal_restored(s));
}

TEST(TooSmallTerminal, AFullSizedTerminalIsNotAskedToResize) {
  Folder f(5);
  TerminalSession s(f.options());
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(s));
  EXPECT_EQ(s.raw_output().find("\x1b[8;"), std::string::npos);
}

// The pointer is known to be at (row, 40) with the bar on list row 0.
void place_pointer(TerminalSession& s, const Folder& f, int row) {
  s.send(cat({key::kDown, key::kDown}));
  ASSERT_TRUE(f.view_is(s, f.entries, 0, 2));
  s.send(mouse::move_to(row, 40) + std::string(key::kHome));
  ASSERT_TRUE(f.view_is(s, f.entries, 0, 0));
}

// Terminals that report buttons only, a pointer that re-entered the window elsewhere, a move
// and a click in one read: the click comes with the pointer at a new place, and one click
// must choose there.
TEST(Clicks, OneClickSomewhereNewChoosesWhereItWasMade) {
  struct Case {
    const char* what;
    int pointer_row;  // where the pointer was last reported
    int click_row;
    bool exits;  // the click chose "Outta here!" (row 11), else "Oops wrong button" (row 12)
  };
  const Case cases[] = {
      {"Oops, three rows below the pointer", 9, 12, false},
      {"Oops, from far above", 3, 12, false},
      {"Outta here!, from far below", 22, 11, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder f(30);
    TerminalSession s(f.options());
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    place_pointer(s, f, c.pointer_row);
    const Snapshot before = snapshot(s);
    s.send(key::kF10);
    ASSERT_TRUE(wait_for_box(s, kExitMenu)) << s.screen_dump();
    s.send(mouse::click(mouse::kLeft, c.click_row, 44));
    if (c.exits) {
      EXPECT_TRUE(exited_with(s, 0)) << s.screen_dump();
      EXPECT_TRUE(terminal_restored(s));
    } else {
      s.wait_for([&] { return static_cast<bool>(screen_is(s, before)); });
      EXPECT_TRUE(screen_is(s, before)) << "the menu closed on \"Oops wrong button\"";
      EXPECT_TRUE(quit_through_exit_menu(s));
    }
  }
}

// Both buttons reported down, no release (the window lost the focus mid-click): the chord
// starts the call timer, whose clock stops at once while the buttons seem held. The screen
// does not stay frozen in the timer: the focus report, or a key a second later, lets go of
// the buttons, so after the box the keys act again.
TEST(Clicks, ALostReleaseDoesNotFreezeTheScreen) {
  for (const bool focus_reports : {true, false}) {
    SCOPED_TRACE(focus_reports ? "focus out reported" : "no focus report");
    Folder f(30);
    TerminalSession s(f.options());
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    EXPECT_TRUE(s.private_mode_set(1004)) << "focus reports are on";
    place_pointer(s, f, 10);
    s.send(mouse::press(mouse::kLeft, 10, 40) + mouse::press(mouse::kRight, 10, 40));
    ASSERT_TRUE(s.wait_for_text("<Time Log>")) << s.screen_dump();
    if (focus_reports) {
      s.send(kFocusOut);  // released: the clock runs until a key
      ASSERT_TRUE(s.wait_for_text("The time is now")) << s.screen_dump();
      s.send("x");
    } else {
      ASSERT_TRUE(s.wait_for_text("The time is now")) << s.screen_dump();  // one pass, then held
      std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    }
    s.send("y");  // closes the box
    ASSERT_TRUE(s.wait_for_text_gone("<Time Log>")) << s.screen_dump();
    s.send(key::kDown);
    EXPECT_TRUE(f.view_is(s, f.entries, 0, 1)) << "the key acts";
    s.send(key::kDown);
    EXPECT_TRUE(f.view_is(s, f.entries, 0, 2));
    EXPECT_TRUE(quit_through_exit_menu(s));
    EXPECT_FALSE(s.private_mode_set(1004)) << "focus reports off at exit";
  }
}

}  // namespace
