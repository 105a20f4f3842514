// Where the directory lives: a first run with nothing anywhere (the user's own folders under
// HOME), a directory loaded from another file, which its saves go back to, and folders
// under HOME that another user made.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"
#include "tests/support/fake_modem.h"

namespace {

namespace fs = std::filesystem;

// HOME is `home`; no XDG_* variable reaches the program (nothing is inherited).
PtyOptions at_home(PtyOptions options, const ScratchFolder& home) {
  // The variable is added to the child's options only, so the test process keeps its own HOME.
  // Options go in and come out by value, which lets the call be nested where a session is
  // constructed.
  options.env.emplace_back("HOME", home.path().string());
  return options;
}

// F3 on the bar's row, the text, Enter and "Yes, Keep Changes".
void add_entry(TerminalSession& s, std::string_view text) {
  // Each step waits for the screen before the next key, or the text could reach the list as
  // commands. The ASSERTs here return from this helper only; the calling test still runs on after
  // a failure.
  s.send(key::kF3);
  ASSERT_TRUE(s.wait_for([&] { return s.cursor_visible(); })) << "the editor is open\n" << s.screen_dump();
  s.send(text);
  // The first Enter ends the edit and opens the menu; the second takes the choice the bar already
  // stands on. Waiting for the menu to go keeps the caller's next key out of it.
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text("Yes, Keep Changes")) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text_gone("Yes, Keep Changes")) << s.screen_dump();
}

// The message must be seen to appear and then to go: checking only that it is absent would pass
// before the program had read the key. Callers read the saved file after this returns. The result
// is returned rather than asserted, so a caller can stop its own test on it.
testing::AssertionResult save_with_f9(TerminalSession& s) {
  s.send(key::kF9);
  if (!s.wait_for_text("Saving Changes To File")) return testing::AssertionFailure() << s.screen_dump();
  if (!s.wait_for_text_gone("Saving Changes To File")) return testing::AssertionFailure() << s.screen_dump();
  return testing::AssertionSuccess();
}

// Hidden files count as content here, and a folder that does not exist throws instead of counting
// as empty.
bool empty_folder(const ScratchFolder& folder) { return fs::is_empty(folder.path()); }

// Three programs run one after another on the same HOME, and the order matters: the first makes
// the data folder, the second the settings folder, and the third must find what is in both. Each
// block ends its session before the next one starts.
TEST(DirectoryPlace, AFirstRunStartsEmptyAndSavesInTheUsersOwnFolders) {
  ScratchFolder home;
  ScratchFolder here;
  const fs::path data = home / ".local/share/telvanto";
  const std::string ann = "Abernook, Ann               555-0101";
  {
    SCOPED_TRACE("first run: nothing anywhere");
    TerminalSession s(at_home(telvanto_options(here), home));
    ASSERT_TRUE(s.wait_for_text("< New Directory >")) << s.screen_dump();
    EXPECT_TRUE(s.contains("F9 saves it to ~/.local/share/telvanto/telvanto.dir.")) << s.screen_dump();
    s.send(key::kEnter);
    ASSERT_TRUE(s.wait_for_text_gone("< New Directory >")) << s.screen_dump();
    EXPECT_FALSE(fs::exists(data)) << "the folder is made by the first save";
    add_entry(s, ann);
    ASSERT_TRUE(save_with_f9(s));
    EXPECT_EQ(read_file(data / "telvanto.dir"), ann + "\n");
    // The mask drops the set-id and sticky bits, so the comparison is on the nine rwx bits alone:
    // 0700 passes and 0755 fails. The parents are checked too, because in an empty HOME the save
    // has to make them as well.
    for (const fs::path& made : {home / ".local", home / ".local/share", data})
      EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made << ": only the user's";

    s.send(key::kF5);  // the call log goes beside the directory
    ASSERT_TRUE(s.wait_for_text("The time is now")) << s.screen_dump();
    s.send("x");
    // The log is written by another process at its own pace, so the file is polled until the text
    // is there instead of being read once.
    ASSERT_TRUE(s.wait_for([&] { return read_file(data / "telvanto.log").find("Time elapsed") != std::string::npos; }));
    s.send("y");
    ASSERT_TRUE(s.wait_for_text_gone("<Time Log>")) << s.screen_dump();
    EXPECT_TRUE(quit_through_exit_menu(s));
    // Checked after the program has quit, so that anything written on the way out would be noticed
    // too.
    EXPECT_TRUE(empty_folder(here)) << "nothing in the folder it was started in";
  }
  {
    SCOPED_TRACE("tvconfig where no tvconfig.dat is");
    PtyOptions options = at_home(tvconfig_options(here), home);
    TerminalSession s(std::move(options));
    ASSERT_TRUE(s.wait_for_text("Telvanto configuration program.")) << s.screen_dump();
    s.send("Q");
    s.send(key::kEnter);
    ASSERT_TRUE(s.wait_for_text("Save changes and quit")) << s.screen_dump();
    s.send(key::kEnter);
    EXPECT_TRUE(exited_with(s, 0));
    // Read only after the exit, when the file is complete. The size alone is compared, not the
    // settings in it.
    EXPECT_EQ(read_file(home / ".config/telvanto/tvconfig.dat").size(), kConfigBytes);
    for (const fs::path& made : {home / ".config", home / ".config/telvanto"})
      EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made << ": only the user's";
    EXPECT_TRUE(empty_folder(here));
  }
  {
    SCOPED_TRACE("started anywhere: the user's directory and settings");
    const TestConfig theme = distinct_theme();
    // This replaces the file that tvconfig has just saved. The theme's own colours on the screen
    // then show that the settings came from this path, which defaults could not show.
    write_config(home / ".config/telvanto/tvconfig.dat", theme);
    ScratchFolder elsewhere;
    TerminalSession s(at_home(telvanto_options(elsewhere), home));
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    EXPECT_TRUE(wait_for_list_view(s, {ann}, 0, 0, list_colours(theme), highlight_colours(theme)));
    EXPECT_TRUE(cells_have(s, 1, 1, 80, title_colours(theme)));
    EXPECT_FALSE(s.contains("New Directory"));
    EXPECT_TRUE(s.contains("~/.local/share/telvanto/telvanto.dir")) << "the title bar names the file\n"
                                                                    << s.screen_dump();
    EXPECT_TRUE(quit_through_exit_menu(s));
  }
}

// The current folder comes first, as it always did: its telvanto.dir and tvconfig.dat are
// used even when the user's folders hold others.
TEST(DirectoryPlace, TheCurrentFoldersFilesComeFirst) {
  // Both places hold a directory and settings, and they differ: one entry against two people,
  // default settings against the distinct theme. Whichever file is picked up wrongly, the list or
  // its colours give it away.
  ScratchFolder home;
  ScratchFolder here;
  write_file(home / ".local/share/telvanto/telvanto.dir", "Home, Hannah  555-0199\n");
  write_config(home / ".config/telvanto/tvconfig.dat", TestConfig{});
  write_file(here / "telvanto.dir", directory_text(people(2)));
  const TestConfig theme = distinct_theme();
  write_config(here / "tvconfig.dat", theme);
  TerminalSession s(at_home(telvanto_options(here), home));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  EXPECT_TRUE(wait_for_list_view(s, people(2), 0, 0, list_colours(theme), highlight_colours(theme)));
  EXPECT_EQ(s.row_text(1), padded(kTitleBar)) << "telvanto.dir here: no file named";
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// The file named on the command line and telvanto.dir lie in the same folder with different
// contents, so a load or a save that went to the wrong one shows up.
TEST(DirectoryPlace, AnotherFileIsSavedBackToItselfAndNamedInTheTitleBar) {
  ScratchFolder folder;
  const TestConfig theme = distinct_theme();
  const std::string main_directory = directory_text(people(3));
  write_file(folder / "telvanto.dir", main_directory);
  write_file(folder / "other.dir", "Other, Olga                 555-0150\n");
  write_config(folder / "tvconfig.dat", theme);
  TerminalSession s(telvanto_options(folder, {"other.dir"}));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  std::string title = padded(kTitleBar);
  // The name takes the nine characters from index 70, which are columns 71 to 79. It is exactly
  // nine long, so the row keeps its length and column 80 stays as it was.
  title.replace(70, 9, "other.dir");
  EXPECT_EQ(s.row_text(1), title) << "the file saves go to, at the free end of the title bar";
  EXPECT_TRUE(cells_have(s, 1, 1, 80, title_colours(theme)));

  // The file has one entry, so Down puts the bar on the first blank row and F3 appends. Without it
  // the new entry would go in before Olga and the expected order below would be wrong.
  s.send(key::kDown);
  add_entry(s, "Pellingham, Pia             555-0151");
  ASSERT_TRUE(save_with_f9(s));
  EXPECT_EQ(read_file(folder / "other.dir"),
            "Other, Olga                 555-0150\nPellingham, Pia             555-0151\n");
  EXPECT_EQ(read_file(folder / "telvanto.dir"), main_directory) << "the main directory is left alone";
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// The emergency copy of another file's unsaved changes goes beside that file.
TEST(DirectoryPlace, AnotherFilesEmergencyCopyIsBesideIt) {
  ScratchFolder folder;
  // Loaded in the wrong order so that F8 has something to change; a list already sorted would give
  // no difference to rescue.
  const std::vector<std::string> unsorted = {person(1), person(0)};
  write_file(folder / "telvanto.dir", directory_text(people(3)));
  write_file(folder / "other.dir", directory_text(unsorted));
  write_config(folder / "tvconfig.dat", distinct_theme());
  TerminalSession s(telvanto_options(folder, {"other.dir"}));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  s.send(key::kF8);
  // The signal may go only once the sorted list is on the screen, or the program could end before
  // it has any unsaved change.
  ASSERT_TRUE(s.wait_for([&] { return s.row_text(screen_row(0)) == padded(person(0)); })) << s.screen_dump();
  s.send_signal(SIGTERM);
  ASSERT_TRUE(s.wait_exit().has_value()) << s.screen_dump();
  // The sorted order proves that the copy holds the changed list, not the one that was loaded.
  // Waiting for the exit first means the file is complete when it is read.
  EXPECT_EQ(read_file(folder / "other.dir.save"), directory_text({person(0), person(1)}));
  EXPECT_FALSE(fs::exists(folder / "telvanto.dir.save"));
  EXPECT_TRUE(s.contains("The unsaved directory was written to other.dir.save.")) << s.screen_dump();
}

// HOME is a shared folder, where `nobody` made the data folder (writable by all) with a
// link at telvanto.dir to root's file, and the config folder with settings of theirs:
// root's dialer uses neither, says why in a box each, and saves in the current folder.
TEST(DirectoryPlace, FoldersUnderHomeThatAnotherUserMadeAreNotUsed) {
  // Changing a file's owner to another user takes root, so the test is skipped, not failed, for
  // anyone else.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the folders to nobody";
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  ScratchFolder home;
  ScratchFolder here;
  ScratchFolder private_folder;
  const fs::path secret = private_folder / "secret";
  // The target lies outside HOME, and its text is compared again at the end: a save that followed
  // the link would have replaced it.
  write_file(secret, "root's own\n");
  ASSERT_EQ(::chmod(home.path().c_str(), 01777), 0);
  const fs::path data = home / ".local/share/telvanto";
  const fs::path config = home / ".config/telvanto";
  fs::create_directories(data);
  fs::create_directories(config);
  fs::create_symlink(secret, data / "telvanto.dir");
  TestConfig theirs;
  // A marker that is easy to find in what the modem receives, should these settings be used after
  // all.
  theirs.init_string = "ATPWNED";
  write_config(config / "tvconfig.dat", theirs);
  // lchown changes the link itself; chown would follow it and give root's file to nobody. The
  // parent folders are listed one by one, since create_directories made them as root and a change
  // of owner does not spread.
  for (const fs::path& made : {home / ".local", home / ".local/share", data, data / "telvanto.dir", home / ".config",
                               config, config / "tvconfig.dat"})
    ASSERT_EQ(::lchown(made.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(::chmod(data.c_str(), 0777), 0);

  FakeModem modem;
  PtyOptions options = at_home(telvanto_options(here), home);
  options.env.emplace_back("TELVANTO_COM1", modem.path());
  TerminalSession s(options);
  // The boxes come one at a time, data folder, settings folder, new directory, and each needs its
  // Enter before the next step can be checked.
  ASSERT_TRUE(s.wait_for_text("< Data Folder Not Used >")) << s.screen_dump();
  EXPECT_TRUE(s.contains("~/.local/share/telvanto was not used, as")) << s.screen_dump();
  EXPECT_TRUE(s.contains("~/.local/share/telvanto belongs to nobody:")) << s.screen_dump();
  EXPECT_TRUE(s.contains("The directory is telvanto.dir in the current folder.")) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text("< Settings Folder Not Used >")) << s.screen_dump();
  EXPECT_TRUE(s.contains("~/.config/telvanto belongs to nobody:")) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text_gone("< Settings Folder Not Used >")) << s.screen_dump();
  // Waiting for the default string comes first because it gives the absence check after it a
  // meaning: before anything was sent, the marker would be missing in any case.
  EXPECT_TRUE(modem.wait_for("ATE0Q0M1X4V1L1")) << "the default init string: " << modem.received();
  EXPECT_EQ(modem.received().find("ATPWNED"), std::string::npos) << modem.received();
  const std::string ann = "Abernook, Ann               555-0101";
  ASSERT_TRUE(s.wait_for_text("< New Directory >")) << s.screen_dump();
  EXPECT_TRUE(s.contains("F9 saves it to telvanto.dir.")) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text_gone("< New Directory >")) << s.screen_dump();
  add_entry(s, ann);
  ASSERT_TRUE(save_with_f9(s));
  // The two reads belong together: the link's target is untouched, and the entry has gone to the
  // current folder instead.
  EXPECT_EQ(read_file(secret), "root's own\n");
  EXPECT_EQ(read_file(here / "telvanto.dir"), ann + "\n");

  // tvconfig says so too, and shows the defaults, not their init string.
  TerminalSession t(at_home(tvconfig_options(here), home));
  ASSERT_TRUE(t.wait_for_text("< Settings Folder Not Used >")) << t.screen_dump();
  EXPECT_TRUE(t.contains("~/.config/telvanto belongs to nobody:")) << t.screen_dump();
  EXPECT_TRUE(t.contains("The settings are tvconfig.dat in the current folder.")) << t.screen_dump();
  t.send(key::kEnter);
  ASSERT_TRUE(t.wait_for_text_gone("< Settings Folder Not Used >")) << t.screen_dump();
}

}  // namespace
