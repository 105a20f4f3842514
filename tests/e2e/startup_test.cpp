// How the dialer starts and ends when things are not as they should be: no directory
// file, no terminal on standard output, a terminal too small, a signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <filesystem>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"

namespace {

// Only the text is looked at: a row of coloured spaces is still blank. One other character in any
// row is enough for false.
bool screen_blank(const TerminalSession& s) {
  for (int row = 1; row <= s.rows(); ++row) {
    if (s.row_text(row).find_first_not_of(' ') != std::string::npos) return false;
  }
  return true;
}

// A telvanto.dir that is there but cannot be read is never replaced by a new, empty one.
TEST(Startup, AnUnreadableDirectoryFileEndsWithCode1AndTwoLines) {
  // The second run names a file that is never created. Both runs expect the same code and the same
  // two lines, so an argument must not change how an unreadable telvanto.dir is reported.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"missing.txt"}}) {
    SCOPED_TRACE(args.empty() ? "no argument" : args.front());
    ScratchFolder folder;
    write_config(folder / "tvconfig.dat", distinct_theme());
    // A link to itself: there, and never readable (a folder is a vdir, and root reads any file).
    std::filesystem::create_symlink("telvanto.dir", folder / "telvanto.dir");
    TerminalSession s(telvanto_options(folder, args));
    const auto status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << s.screen_dump();
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 1);
    EXPECT_EQ(s.row_text(1), padded("Can't open file")) << s.screen_dump();
    EXPECT_EQ(s.row_text(2), padded("Check to make sure telvanto.dir is present.")) << s.screen_dump();
    // This asks about the whole run, not the moment of exit: a program that set the mode and reset
    // it before ending would fail here too.
    EXPECT_FALSE(s.private_mode_ever_set(1049)) << "the screen was never taken";
    EXPECT_TRUE(terminal_restored(s));
  }
}

TEST(Startup, StandardOutputNotATerminalGetsTheVideoMessage) {
  ScratchFolder folder;
  write_file(folder / "telvanto.dir", directory_text(people(5)));
  write_config(folder / "tvconfig.dat", distinct_theme());
  PtyOptions options = telvanto_options(folder);
  const auto out = folder / "stdout.txt";
  // Only standard output goes to the file. The session still has its terminal, which is why the
  // screen can be checked for stray output further down.
  options.stdout_file = out;
  TerminalSession s(std::move(options));
  const auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value()) << s.screen_dump();
  EXPECT_TRUE(status->exited);
  // Unlike the unreadable directory above, which ends with 1, this refusal counts as a normal end.
  EXPECT_EQ(status->code, 0);
  EXPECT_EQ(read_file(out),
            "Telvanto cannot support your video configuration\n"
            "at this time. Please write author with your system specifics\n");
  EXPECT_FALSE(s.private_mode_ever_set(1049));
  EXPECT_TRUE(screen_blank(s)) << "nothing goes to the terminal\n" << s.screen_dump();
  EXPECT_TRUE(terminal_restored(s));
}

TEST(Startup, ATerminalTooSmallShowsAMessageUntilResized) {
  struct Size {
    int rows;
    int columns;
  };
  // The first size is too small both ways. The other two miss 25 rows by 80 columns by just one,
  // 24 rows at full width and 79 columns at full height, so each limit is tested by itself. The
  // trace puts columns first: Size{20, 60} reads "60x20".
  for (const Size size : {Size{20, 60}, Size{24, 80}, Size{25, 79}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    ScratchFolder folder;
    const TestConfig theme = distinct_theme();
    const auto entries = people(5);
    write_file(folder / "telvanto.dir", directory_text(entries));
    write_config(folder / "tvconfig.dat", theme);
    PtyOptions options = telvanto_options(folder);
    options.rows = size.rows;
    options.columns = size.columns;
    TerminalSession s(std::move(options));

    // The message has to be there before the two checks below, which look for things that must be
    // absent and would pass on a screen nothing was drawn on yet.
    ASSERT_TRUE(s.wait_for([&] { return !screen_blank(s); })) << "no message in a small terminal";
    EXPECT_FALSE(s.contains("F1=Hlp")) << s.screen_dump();
    EXPECT_FALSE(s.contains(entries[0].substr(0, 12))) << s.screen_dump();

    // No key is sent after the resize: the new size alone must bring up the full screen, title bar
    // in row 1 and key bar in row 25.
    s.resize(25, 80);
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    EXPECT_TRUE(wait_for_list_view(s, entries, 0, 0, list_colours(theme), highlight_colours(theme)));
    EXPECT_EQ(s.row_text(1), padded(kTitleBar));
    EXPECT_EQ(s.row_text(25), padded(kKeyBar));
    EXPECT_TRUE(cells_have(s, 1, 1, 80, title_colours(theme)));
    EXPECT_TRUE(cells_have(s, 25, 1, 80, prompt_colours(theme)));

    EXPECT_TRUE(quit_through_exit_menu(s));
    EXPECT_TRUE(terminal_restored(s));
  }
}

TEST(Startup, ASignalStillGivesTheTerminalBack) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    ScratchFolder folder;
    write_file(folder / "telvanto.dir", directory_text(people(5)));
    write_config(folder / "tvconfig.dat", distinct_theme());
    TerminalSession s(telvanto_options(folder));
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    // The signal is sent only once the alternate screen is in use, so there is something to give
    // back. Afterwards the test asks that the program ended, not with which code or by which
    // signal.
    ASSERT_TRUE(s.alt_screen());
    s.send_signal(sig);
    const auto status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << "still running after the signal";
    EXPECT_TRUE(terminal_restored(s));
  }
}

TEST(Startup, ADirectoryCutAtLoadIsAnnouncedBeforeAnythingElse) {
  ScratchFolder folder;
  std::vector<std::string> lines;
  for (int i = 0; i < 20005; ++i)
    lines.push_back("Person " + std::to_string(i) + "   555-01" + std::to_string(10 + i % 90));
  write_file(folder / "big.txt", directory_text(lines));
  write_config(folder / "tvconfig.dat", distinct_theme());
  TerminalSession s(telvanto_options(folder, {"big.txt"}));
  ASSERT_TRUE(s.wait_for_text("< Directory Too Long >")) << s.screen_dump();
  EXPECT_TRUE(s.contains("Only the first 19999 entries of big.txt were loaded")) << s.screen_dump();
  EXPECT_TRUE(s.contains("(the file has 20005 lines).")) << s.screen_dump();
  EXPECT_TRUE(s.contains("the rest would be lost")) << s.screen_dump();

  s.send(key::kEnter);  // closes the notice; the directory screen is underneath
  ASSERT_TRUE(s.wait_for_text_gone("Directory Too Long")) << s.screen_dump();
  EXPECT_TRUE(s.contains("Person 0 ")) << s.screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// The Linux console has no alternate screen: leaving clears what the program drew.
TEST(Startup, WithoutAnAlternateScreenTheExitClearsTheScreen) {
  ScratchFolder folder;
  write_file(folder / "telvanto.dir", directory_text(people(5)));
  write_config(folder / "tvconfig.dat", distinct_theme());
  PtyOptions options = telvanto_options(folder);
  options.term = "linux";
  TerminalSession s(std::move(options));
  ASSERT_TRUE(s.wait_for_text("F1=Hlp")) << s.screen_dump();
  ASSERT_TRUE(quit_through_exit_menu(s));
  // The raw bytes are searched because the order of output matters here, which the final screen
  // cannot show.
  const std::string& out = s.raw_output();
  const std::size_t clear = out.rfind("\x1b[H\x1b[2J");
  // npos is the largest value of its type, so without this check a missing clear would pass the
  // comparison below.
  ASSERT_NE(clear, std::string::npos);
  EXPECT_GT(clear, out.rfind("F1=Hlp")) << "the clear comes after the last frame";
  EXPECT_TRUE(terminal_restored(s));
}

}  // namespace
