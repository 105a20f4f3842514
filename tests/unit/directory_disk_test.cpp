// Telling at save time whether another program changed the directory file since it was
// read, and where the programs' files go without one in the current folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "directory/directory_disk.h"
#include "directory/directory_file.h"
#include "platform/user_places.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Sets the file's modification time `seconds` after the one it had when loaded.
void set_modified(const char* path, const timespec& loaded, long seconds) {
  // The first time is the access time, the second the modification time. The nanoseconds are
  // carried over, so 0 seconds puts back exactly the time the file had when loaded.
  const timespec times[2] = {loaded, {loaded.tv_sec + seconds, loaded.tv_nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path, times, 0), 0);
}

TEST(DirectoryDisk, AChangeIsTheBytesNotTheTimeOrTheName) {
  // Each case starts from the same loaded file, changes it in one way and names the answer
  // expected. The change is a plain function pointer, so the lambdas capture nothing and get the
  // loaded time as an argument.
  const struct {
    const char* what;
    void (*change)(const timespec& loaded);
    DiskChange expected;
  } cases[] = {
      {"untouched", [](const timespec&) {}, DiskChange::same},
      {"touched", [](const timespec& loaded) { set_modified("telvanto.dir", loaded, 30); }, DiskChange::same},
      {"saved again with the same bytes",
       [](const timespec&) {
         // The rename puts another file in place, with its own inode and time, but with the bytes
         // that were loaded, so it is no change.
         write_file("other", "Ann 1\n");
         fs::rename("other", "telvanto.dir");
       },
       DiskChange::same},
      {"same size and time, other bytes",
       [](const timespec& loaded) {
         // Both texts have 6 bytes and the time is set back afterwards, so size and time say
         // nothing and only a comparison of the bytes finds the change.
         write_file("telvanto.dir", "Bob 2\n");
         set_modified("telvanto.dir", loaded, 0);
       },
       DiskChange::changed},
      {"replaced by another file", [](const timespec&) {
         write_file("other", "Ann 1\nBob 2\n");
         fs::rename("other", "telvanto.dir");
       },
       DiskChange::changed},
      {"removed", [](const timespec&) { fs::remove("telvanto.dir"); }, DiskChange::gone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case, made the current one because the file is named without a path
    // throughout.
    ScratchFolder folder(ScratchFolder::Current::yes);
    write_file("telvanto.dir", "Ann 1\n");
    LoadReport report{};
    // No path is given, so the load takes telvanto.dir from the current folder.
    ASSERT_TRUE(load_directory(nullptr, report));
    // Read between the load and the change, so that a case can set its time from the one the
    // loaded file had.
    struct stat loaded {};
    ASSERT_EQ(::stat("telvanto.dir", &loaded), 0);
    c.change(loaded.st_mtim);
    std::string now;
    EXPECT_EQ(directory_disk_change("telvanto.dir", now), c.expected);
    if (c.expected == DiskChange::changed) {
      // When the file has changed, the call also hands back the bytes now on disk, so the caller
      // need not read them again.
      EXPECT_EQ(now, read_file("telvanto.dir"));
    }
  }
}

TEST(UserPlaces, TheVariablesElseTheFoldersUnderHome) {
  // A null pointer stands for a variable that is not set. The slash at the end of "/data/" must
  // not be doubled, and without HOME or the variables both folders are the empty string.
  const struct {
    const char* what;
    const char* home;
    const char* data_home;
    const char* config_home;
    std::string data, config;
  } cases[] = {
      {"HOME only", "/home/ann", nullptr, nullptr, "/home/ann/.local/share/telvanto", "/home/ann/.config/telvanto"},
      {"XDG variables", "/home/ann", "/data/", "/conf", "/data/telvanto", "/conf/telvanto"},
      {"relative XDG variables are ignored", "/home/ann", "data", "conf", "/home/ann/.local/share/telvanto",
       "/home/ann/.config/telvanto"},
      {"no HOME", nullptr, nullptr, nullptr, "", ""},
  };
  // setenv does not take a null pointer for "not set", so that case goes to unsetenv. The last
  // argument, 1, overwrites what the case before left.
  const auto set = [](const char* name, const char* value) {
    if (value == nullptr) ::unsetenv(name);
    else ::setenv(name, value, 1);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set("HOME", c.home);
    set("XDG_DATA_HOME", c.data_home);
    set("XDG_CONFIG_HOME", c.config_home);
    EXPECT_EQ(user_data_folder(), c.data);
    EXPECT_EQ(user_config_folder(), c.config);
  }
  set("HOME", "/home/ann");
  // Only a whole folder name counts as home: "/home/annex" begins with the same letters as
  // "/home/ann" but is shown in full.
  EXPECT_EQ(shown_path("/home/ann/.local/share/telvanto/telvanto.dir"), "~/.local/share/telvanto/telvanto.dir");
  EXPECT_EQ(shown_path("/home/annex/telvanto.dir"), "/home/annex/telvanto.dir");
  // The environment belongs to the process, so the made-up home must not reach the tests that run
  // after this one.
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) ::unsetenv(name);
}

}  // namespace
