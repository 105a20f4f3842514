// F7 when tvconfig ends with a failure: the dialer tells the user that the settings were not
// saved, over its own screen, before it goes on with the settings it had.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"

namespace {

namespace fs = std::filesystem;

// The user's save in tvconfig: Quit, "Save changes and quit".
testing::AssertionResult save_and_quit_tvconfig(TerminalSession& s) {
  if (!s.wait_for_text("Telvanto configuration program.")) return testing::AssertionFailure() << s.screen_dump();
  s.send("Q");
  s.send(key::kEnter);
  if (!s.wait_for_text("Save changes and quit")) return testing::AssertionFailure() << s.screen_dump();
  s.send(key::kEnter);
  return testing::AssertionSuccess();
}

TEST(SetupFailure, ATvconfigThatCouldNotSaveIsToldInABoxAndTheOldSettingsStay) {
  ScratchFolder folder;
  const TestConfig theme = distinct_theme();
  write_file(folder / "telvanto.dir", directory_text(people(5)));
  write_config(folder / "tvconfig.dat", theme);
  fs::permissions(folder / "tvconfig.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  PtyOptions options = telvanto_options(folder);
  options.env.emplace_back("PATH", (folder / "no-programs").string());  // the tvconfig beside the dialer
  TerminalSession s(std::move(options));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  ASSERT_TRUE(wait_for_list_view(s, people(5), 0, 0, list_colours(theme), highlight_colours(theme)));
  const Snapshot before = snapshot(s);

  s.send(key::kF7);
  ASSERT_TRUE(save_and_quit_tvconfig(s));
  const Box box = {9,
                   14,
                   {"< Settings Not Saved >", " ", " tvconfig ended with a failure (exit status 1): ",
                    " the settings were not saved. ", " ", "<Press any key...>"}};
  ASSERT_TRUE(wait_for_box(s, box)) << s.screen_dump();
  EXPECT_TRUE(box_is(s, box, theme, before)) << "the box stands over the dialer's own screen";
  EXPECT_TRUE(s.alt_screen());

  s.send("x");
  EXPECT_TRUE(s.wait_for([&] { return static_cast<bool>(screen_is(s, before)); })) << s.screen_dump();
  EXPECT_TRUE(screen_is(s, before));
  EXPECT_EQ(read_file(folder / "tvconfig.dat"), config_file_text(theme));
  EXPECT_TRUE(quit_through_exit_menu(s));
}

}  // namespace
