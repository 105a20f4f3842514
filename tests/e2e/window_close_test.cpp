// The emergency copy of unsaved changes when the terminal window closes under an interactive
// shell, which sends its own hang-up half a millisecond before the kernel's; and a copy
// that is already there, which a later one never replaces.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/processes.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> reversed_people() {
  auto lines = people(6);
  std::reverse(lines.begin(), lines.end());
  return lines;
}

// bash -i in a terminal of its own runs the dialer on a directory that F8 changes; then
// the terminal's master side is closed, as a window's close button does.
testing::AssertionResult window_closed_after_a_change(const ScratchFolder& folder) {
  const TestConfig theme = distinct_theme();
  write_file(folder / "telvanto.dir", directory_text(reversed_people()));
  write_config(folder / "tvconfig.dat", theme);
  PtyOptions options = telvanto_options(folder);
  options.argv = {"/bin/bash", "--norc", "--noprofile", "-i"};
  TerminalSession s(std::move(options));
  s.send(std::string(TELVANTO_BINARY) + "\r");
  if (!wait_ready(s)) return testing::AssertionFailure() << "the dialer did not start\n" << s.screen_dump();
  const std::vector<pid_t> started = children_of(s.pid());
  if (started.size() != 1) return testing::AssertionFailure() << "the shell runs " << started.size() << " programs";
  s.send(key::kF8);
  if (!wait_for_list_view(s, people(6), 0, 0, list_colours(theme), highlight_colours(theme)))
    return testing::AssertionFailure() << "F8 did not sort\n" << s.screen_dump();
  s.hang_up();
  if (!s.wait_exit()) return testing::AssertionFailure() << "the shell outlived its terminal";
  if (!wait_gone(started.front(), kDefaultDeadline)) return testing::AssertionFailure() << "the dialer outlived its terminal";
  return testing::AssertionSuccess();
}

// The two hang-ups come at once, so it is a race: each of the twenty closes must leave the
// copy, and telvanto.dir as it was.
TEST(WindowClose, UnderAnInteractiveShellTheUnsavedChangesAreAlwaysRescued) {
  int lost = 0;
  for (int round = 1; round <= 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ScratchFolder folder;
    ASSERT_TRUE(window_closed_after_a_change(folder));
    if (read_file(folder / "telvanto.dir.save") != directory_text(people(6))) ++lost;
    EXPECT_EQ(read_file(folder / "telvanto.dir"), directory_text(reversed_people()));
  }
  EXPECT_EQ(lost, 0) << "rescues lost of 20";
}

// A rescue beside an older one takes the next free name and says which; neither the older
// copies nor telvanto.dir change.
TEST(WindowClose, AnEarlierCopyIsNeverReplaced) {
  ScratchFolder folder;
  const std::string older = "the first rescue\n";
  write_file(folder / "telvanto.dir.save", older);
  const std::string original = directory_text(reversed_people());
  write_file(folder / "telvanto.dir", original);
  const TestConfig theme = distinct_theme();
  write_config(folder / "tvconfig.dat", theme);
  for (const char* name : {"telvanto.dir.save.2", "telvanto.dir.save.3"}) {
    SCOPED_TRACE(name);
    TerminalSession s(telvanto_options(folder));
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    s.send(key::kF8);
    ASSERT_TRUE(wait_for_list_view(s, people(6), 0, 0, list_colours(theme), highlight_colours(theme)));
    s.send_signal(SIGTERM);
    ASSERT_TRUE(s.wait_exit());
    EXPECT_TRUE(s.contains(std::string("The unsaved directory was written to ") + name + ".")) << s.screen_dump();
    EXPECT_EQ(read_file(folder / name), directory_text(people(6)));
  }
  EXPECT_EQ(read_file(folder / "telvanto.dir.save"), older);
  EXPECT_EQ(read_file(folder / "telvanto.dir"), original);
}

// SIGTERM while the saving box is still up, after F9 wrote the file: the changes are on
// disk, so there is nothing to rescue and nothing to say about it.
TEST(WindowClose, AnEndingDuringTheSavingBoxWritesNoRescue) {
  ScratchFolder folder;
  write_file(folder / "telvanto.dir", directory_text(reversed_people()));
  const TestConfig theme = distinct_theme();
  write_config(folder / "tvconfig.dat", theme);
  TerminalSession s(telvanto_options(folder));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  s.send(key::kF8);
  ASSERT_TRUE(wait_for_list_view(s, people(6), 0, 0, list_colours(theme), highlight_colours(theme)));
  s.send(key::kF9);
  ASSERT_TRUE(s.wait_for_text("Saving Changes To File")) << s.screen_dump();
  ASSERT_TRUE(s.wait_for([&] { return read_file(folder / "telvanto.dir") == directory_text(people(6)); }));
  s.send_signal(SIGTERM);
  ASSERT_TRUE(s.wait_exit());
  EXPECT_FALSE(fs::exists(folder / "telvanto.dir.save"));
  EXPECT_EQ(s.raw_output().find("The unsaved directory"), std::string::npos) << s.screen_dump();
  EXPECT_EQ(read_file(folder / "telvanto.dir"), directory_text(people(6)));
}

// The rescue copy of a directory is no more readable than the directory, nor than the
// umask the dialer runs under allows.
TEST(WindowClose, TheCopyHasTheDirectorysModeWithinTheUmask) {
  const struct {
    mode_t directory, umask, copy;
  } cases[] = {{0600, 022, 0600}, {0640, 022, 0640}, {0644, 077, 0600}, {0666, 022, 0644}};
  for (const auto& c : cases) {
    SCOPED_TRACE("directory " + std::to_string(c.directory) + ", umask " + std::to_string(c.umask));
    ScratchFolder folder;
    write_file(folder / "telvanto.dir", directory_text(reversed_people()));
    ASSERT_EQ(::chmod((folder / "telvanto.dir").c_str(), c.directory), 0);
    const TestConfig theme = distinct_theme();
    write_config(folder / "tvconfig.dat", theme);
    const mode_t old_mask = ::umask(c.umask);  // the dialer inherits it
    TerminalSession s(telvanto_options(folder));
    ::umask(old_mask);
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    s.send(key::kF8);
    ASSERT_TRUE(wait_for_list_view(s, people(6), 0, 0, list_colours(theme), highlight_colours(theme)));
    s.send_signal(SIGTERM);
    ASSERT_TRUE(s.wait_exit());
    struct stat info {};
    ASSERT_EQ(::stat((folder / "telvanto.dir.save").c_str(), &info), 0) << s.screen_dump();
    EXPECT_EQ(info.st_mode & 07777, c.copy);
    EXPECT_EQ(read_file(folder / "telvanto.dir.save"), directory_text(people(6)));
  }
}

// A process id that names no process any more.
pid_t a_gone_process() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// The temporary files that saves and rescues killed by -9 left: start-up and F9 remove
// those of dead processes, for every numbered copy; a live process's file stays.
TEST(WindowClose, LeftoversOfKilledRescuesGoAtStartAndAtF9) {
  ScratchFolder folder;
  write_file(folder / "telvanto.dir", directory_text(reversed_people()));
  const TestConfig theme = distinct_theme();
  write_config(folder / "tvconfig.dat", theme);
  const std::string dead = std::to_string(a_gone_process());
  const std::vector<std::string> leftovers = {".telvanto.dir." + dead + ".a1b2c3", ".telvanto.dir.save." + dead + ".d4e5f6",
                                              ".telvanto.dir.save.2." + dead + ".g7h8i9",
                                              ".telvanto.dir.save.17." + dead + ".j0k1l2"};
  const std::string live = ".telvanto.dir.save." + std::to_string(::getpid()) + ".m3n4o5";
  const auto plant = [&] {
    for (const std::string& name : leftovers) write_file(folder / name, "half a rescue");
    write_file(folder / live, "being written");
  };
  const auto gone = [&] {
    for (const std::string& name : leftovers)
      if (fs::exists(folder / name)) return testing::AssertionFailure() << name << " is still there";
    if (!fs::exists(folder / live)) return testing::AssertionFailure() << "a live process's file was removed";
    return testing::AssertionSuccess();
  };
  plant();
  TerminalSession s(telvanto_options(folder));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  EXPECT_TRUE(gone()) << "at start-up";

  plant();
  s.send(key::kF8);
  ASSERT_TRUE(wait_for_list_view(s, people(6), 0, 0, list_colours(theme), highlight_colours(theme)));
  s.send(key::kF9);
  ASSERT_TRUE(s.wait_for_text("Saving Changes To File")) << s.screen_dump();
  ASSERT_TRUE(s.wait_for_text_gone("Saving Changes To File")) << s.screen_dump();
  EXPECT_TRUE(gone()) << "at F9";
  EXPECT_TRUE(quit_through_exit_menu(s));
}

}  // namespace
