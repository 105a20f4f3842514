// tvconfig's save where tvconfig.dat is not a plain file of its own: a symbolic link, one
// of two hard links, a writable file in a folder the user cannot write, the target of a
// link with set-user-id and set-group-id bits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"

namespace {

namespace fs = std::filesystem;

// Lays out tvconfig.dat in a different way per case, drives tvconfig through one fixed run of
// keys, and checks what the save left in the folder: bytes, links, modes and names. The cases are
// a table of SaveCase values, and the loop at the end takes each through arrange, a terminal
// session and check, in that order. As the stored theme and the keys are the same throughout, one
// old record and one expected record serve the whole table.
constexpr const char* kSetpriv = "/usr/bin/setpriv";

// Colors, "Border lines", Red; then "Save changes and quit".
testing::AssertionResult make_border_red_and_save(TerminalSession& s) {
  const auto failure = [&] { return testing::AssertionFailure() << s.screen_dump(); };
  if (!s.wait_for_text("Telvanto configuration program.")) return failure();
  s.send("C");
  s.send(key::kEnter);
  if (!s.wait_for_text("Menu background")) return failure();
  s.send(key::kDown);
  s.send(key::kEnter);
  if (!s.wait_for_text("Bright white")) return failure();
  // The count holds as long as the colour list opens with its highlight on colour 0: four steps
  // down then reach colour 4, the value the next wait and the expected record use.
  for (int i = 0; i < 4; ++i) s.send(key::kDown);
  s.send(key::kEnter);
  if (!s.wait_for([&] { return s.fg(6, 8) == 4; })) return failure();
  s.send("Q");
  s.send(key::kEnter);
  if (!s.wait_for_text("Save changes and quit")) return failure();
  // Success means that the last key was sent, not that the file is written; the caller has to wait
  // for the exit.
  s.send(key::kEnter);
  return testing::AssertionSuccess();
}

mode_t mode_of(const fs::path& file) {
  struct stat info {};
  // stat follows links, so a link gives its target's mode. The mask drops the file type and keeps
  // the set-id bits with the permissions; a failed call gives 0, which no case expects.
  return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// What the symbolic link names; empty when the file is no link.
fs::path link_target(const fs::path& file) {
  std::error_code error;
  return fs::read_symlink(file, error);
}

std::vector<std::string> names_in(const ScratchFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path())) names.push_back(entry.path().filename().string());
  // directory_iterator gives no fixed order, and the checks compare whole lists, so that a stray
  // extra file fails them too.
  std::sort(names.begin(), names.end());
  return names;
}

struct SaveCase {
  const char* what;
  // Puts the old record in place; `old` is its bytes.
  std::function<void(const ScratchFolder&, const std::string& old)> arrange;
  std::vector<std::string> wrapper;
  // Checks the folder once the new record, `saved`, has been written.
  std::function<void(const ScratchFolder&, const std::string& saved)> check;
};

TEST(TvconfigSave, KeepsLinksAndTheFilesPermissionsAndSavesInAFolderItCannotWrite) {
  const bool can_drop_to_nobody = fs::exists(kSetpriv);
  if (!can_drop_to_nobody) std::printf("setpriv (util-linux) is missing: the read-only folder is not tried\n");
  // --clear-groups drops the supplementary groups, which the change of user and group id alone
  // would leave in force.
  const std::vector<std::string> as_nobody = {kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
  const std::vector<SaveCase> cases = {
      {"a symbolic link: it stays a link, its target gets the record",
       [](const ScratchFolder& f, const std::string& old) {
         write_file(f / "settings.dat", old);
         fs::create_symlink("settings.dat", f / "tvconfig.dat");
       },
       {},
       [](const ScratchFolder& f, const std::string& saved) {
         EXPECT_EQ(link_target(f / "tvconfig.dat"), "settings.dat");
         EXPECT_EQ(read_file(f / "settings.dat"), saved);
         EXPECT_EQ(names_in(f), (std::vector<std::string>{"settings.dat", "tvconfig.dat"}));
       }},
      {"a hard link: both names keep the one file, with the record",
       [](const ScratchFolder& f, const std::string& old) {
         write_file(f / "tvconfig.dat", old);
         fs::create_hard_link(f / "tvconfig.dat", f / "backup.dat");
       },
       {},
       [](const ScratchFolder& f, const std::string& saved) {
         EXPECT_EQ(read_file(f / "tvconfig.dat"), saved);
         EXPECT_EQ(read_file(f / "backup.dat"), saved);
         // Replacing tvconfig.dat by a new file would leave the old bytes in backup.dat and a
         // count of 1.
         EXPECT_EQ(fs::hard_link_count(f / "tvconfig.dat"), 2u);
         EXPECT_EQ(names_in(f), (std::vector<std::string>{"backup.dat", "tvconfig.dat"}));
       }},
      {"a link to a file of mode 4755: its target saved as 0755",
       [](const ScratchFolder& f, const std::string& old) {
         write_file(f / "setuid.dat", old);
         // Set after the write, since writing to a file may clear its set-id bits.
         ASSERT_EQ(chmod((f / "setuid.dat").c_str(), 04755), 0);
         fs::create_symlink("setuid.dat", f / "tvconfig.dat");
       },
       {},
       [](const ScratchFolder& f, const std::string& saved) {
         EXPECT_EQ(read_file(f / "setuid.dat"), saved);
         // mode_of keeps the set-id bits, so 0755 means that 04000 is gone and the permissions are
         // as before.
         EXPECT_EQ(mode_of(f / "setuid.dat"), 0755u);
         EXPECT_EQ(link_target(f / "tvconfig.dat"), "setuid.dat");
       }},
      {"a file of mode 2755: saved as 0755",
       [](const ScratchFolder& f, const std::string& old) {
         write_file(f / "tvconfig.dat", old);
         ASSERT_EQ(chmod((f / "tvconfig.dat").c_str(), 02755), 0);
       },
       {},
       [](const ScratchFolder& f, const std::string& saved) {
         EXPECT_EQ(read_file(f / "tvconfig.dat"), saved);
         EXPECT_EQ(mode_of(f / "tvconfig.dat"), 0755u);
       }},
  };
  std::vector<SaveCase> all = cases;
  if (can_drop_to_nobody) {
    // Root owns the folder (0755); tvconfig.dat may be written by anyone; tvconfig runs as nobody.
    all.push_back({"a writable tvconfig.dat in a folder the user cannot write",
                   [](const ScratchFolder& f, const std::string& old) {
                     // Others may list and enter the folder but not create, rename or remove names
                     // in it, so the save has to write into the existing file.
                     ASSERT_EQ(chmod(f.path().c_str(), 0755), 0);
                     write_file(f / "tvconfig.dat", old);
                     // chmod ignores the umask, which could have taken the write permission for
                     // others away when the file was made.
                     ASSERT_EQ(chmod((f / "tvconfig.dat").c_str(), 0666), 0);
                   },
                   as_nobody,
                   [](const ScratchFolder& f, const std::string& saved) {
                     EXPECT_EQ(read_file(f / "tvconfig.dat"), saved);
                     EXPECT_EQ(mode_of(f / "tvconfig.dat"), 0666u);
                     EXPECT_EQ(names_in(f), std::vector<std::string>{"tvconfig.dat"});
                   }});
  }
  const TestConfig stored = distinct_theme();
  TestConfig changed = stored;
  changed.border_color = 4;
  const std::string old = config_file_text(stored);
  const std::string saved = config_file_text(changed);
  for (const SaveCase& c : all) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    c.arrange(folder, old);
    TerminalSession s(tvconfig_options(folder, c.wrapper));
    ASSERT_TRUE(make_border_red_and_save(s));
    EXPECT_TRUE(exited_with(s, 0)) << s.screen_dump();
    EXPECT_FALSE(s.contains("FILE ERROR")) << s.screen_dump();
    c.check(folder, saved);
  }
}

}  // namespace
