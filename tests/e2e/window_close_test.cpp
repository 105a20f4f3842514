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
  if (!wait_gone(started.front(), kDefaultDeadline))
    return testing::AssertionFailure() << "the dialer outlived its terminal";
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

const Box kRescueMenu = {
    10,
    28,
    {"< Rescue Copies >", "Open the newest", "Compare it with the directory", "Go on without them", "< Choose One >"},
    1};

// The box that names the rescue copies at start, then "Go on without them".
testing::AssertionResult going_on_without_the_copies(TerminalSession& s) {
  if (!s.wait_for_text("< Rescue Copies Found >")) return testing::AssertionFailure() << s.screen_dump();
  s.send(key::kEnter);
  if (!wait_for_box(s, kRescueMenu)) return testing::AssertionFailure() << s.screen_dump();
  s.send(std::string(key::kDown) + std::string(key::kDown) + std::string(key::kEnter));
  if (!s.wait_for_text_gone("< Rescue Copies >")) return testing::AssertionFailure() << s.screen_dump();
  return testing::AssertionSuccess();
}

// The screen row that shows the text, or 0.
int row_of(const TerminalSession& s, std::string_view text) {
  for (int row = 1; row <= s.rows(); ++row)
    if (s.row_text(row).find(text) != std::string::npos) return row;
  return 0;
}

// Rescue copies beside the directory at start: a box names them, newest first; the copy is
// compared or opened only when the user asks, and no file changes until F9 saves.
TEST(WindowClose, RescueCopiesAreAnnouncedAtStartAndOpenedOnlyOnRequest) {
  ScratchFolder folder;
  const std::string original = directory_text(reversed_people());
  const std::string older = directory_text({person(0)});
  const std::vector<std::string> newest_entries = {person(0), person(1), person(7)};
  const std::string newest = directory_text(newest_entries);
  write_file(folder / "telvanto.dir", original);
  write_file(folder / "telvanto.dir.save", older);
  write_file(folder / "telvanto.dir.save.2", newest);
  const auto now = fs::last_write_time(folder / "telvanto.dir");
  fs::last_write_time(folder / "telvanto.dir.save", now - std::chrono::hours(2));
  fs::last_write_time(folder / "telvanto.dir.save.2", now - std::chrono::hours(1));
  const TestConfig theme = distinct_theme();
  write_config(folder / "tvconfig.dat", theme);
  TerminalSession s(telvanto_options(folder));
  ASSERT_TRUE(s.wait_for_text("< Rescue Copies Found >")) << s.screen_dump();
  EXPECT_TRUE(s.contains("Unsaved changes were rescued to these copies, newest first:")) << s.screen_dump();
  EXPECT_TRUE(s.contains("Nothing is taken in unless you choose it, and no copy is removed.")) << s.screen_dump();
  const int newer_row = row_of(s, "telvanto.dir.save.2 ");
  const int older_row = row_of(s, "telvanto.dir.save ");
  EXPECT_GT(newer_row, 0) << s.screen_dump();
  EXPECT_GT(older_row, newer_row) << "newest first\n" << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(wait_for_box(s, kRescueMenu)) << s.screen_dump();

  s.send(std::string(key::kDown) + std::string(key::kEnter));  // compare
  ASSERT_TRUE(s.wait_for_text("< Rescue Copy Compared >")) << s.screen_dump();
  EXPECT_TRUE(s.contains("telvanto.dir.save.2 against telvanto.dir:")) << s.screen_dump();
  EXPECT_TRUE(s.contains("1 entry only in the copy, such as")) << s.screen_dump();
  EXPECT_TRUE(s.contains("\"" + person(7) + "\"")) << s.screen_dump();
  EXPECT_TRUE(s.contains("4 entries only in the directory, such as")) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(wait_for_box(s, kRescueMenu)) << "back to the question\n" << s.screen_dump();
  EXPECT_EQ(read_file(folder / "telvanto.dir"), original) << "comparing takes nothing in";

  s.send(key::kEnter);  // open the newest
  ASSERT_TRUE(s.wait_for_text("< Rescue Copy Opened >")) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(wait_for_list_view(s, newest_entries, 0, 0, list_colours(theme), highlight_colours(theme)));
  EXPECT_EQ(read_file(folder / "telvanto.dir"), original) << "nothing is written before F9";
  s.send(key::kF9);
  ASSERT_TRUE(s.wait_for_text("Saving Changes To File")) << s.screen_dump();
  ASSERT_TRUE(s.wait_for_text_gone("Saving Changes To File")) << s.screen_dump();
  EXPECT_EQ(read_file(folder / "telvanto.dir"), newest);
  EXPECT_EQ(read_file(folder / "telvanto.dir.save"), older) << "no copy is removed";
  EXPECT_EQ(read_file(folder / "telvanto.dir.save.2"), newest) << "no copy is removed";
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// Going on without them changes nothing: the list is the directory's, the exit asks nothing.
TEST(WindowClose, GoingOnWithoutTheRescueCopiesTakesNothingIn) {
  ScratchFolder folder;
  write_file(folder / "telvanto.dir", directory_text(reversed_people()));
  write_file(folder / "telvanto.dir.save", directory_text({person(7)}));
  const TestConfig theme = distinct_theme();
  write_config(folder / "tvconfig.dat", theme);
  TerminalSession s(telvanto_options(folder));
  ASSERT_TRUE(s.wait_for_text("Unsaved changes were rescued to this copy when telvanto ended:")) << s.screen_dump();
  ASSERT_TRUE(going_on_without_the_copies(s));
  ASSERT_TRUE(wait_for_list_view(s, reversed_people(), 0, 0, list_colours(theme), highlight_colours(theme)));
  EXPECT_TRUE(quit_through_exit_menu(s));
  EXPECT_EQ(s.raw_output().find("Directory Has Changed"), std::string::npos);
  EXPECT_EQ(read_file(folder / "telvanto.dir.save"), directory_text({person(7)}));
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
    ASSERT_TRUE(going_on_without_the_copies(s));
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
  const std::vector<std::string> leftovers = {
      ".telvanto.dir." + dead + ".a1b2c3", ".telvanto.dir.save." + dead + ".d4e5f6",
      ".telvanto.dir.save.2." + dead + ".g7h8i9", ".telvanto.dir.save.17." + dead + ".j0k1l2"};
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
