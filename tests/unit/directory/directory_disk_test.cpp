// Telling at save time whether another program changed the directory file since it was
// read, and where the programs' files go without one in the current folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "directory/directory.h"
#include "directory/directory_disk.h"
#include "directory/directory_file.h"
#include "directory/hidden_characters.h"
#include "platform/files/user_places.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// Sets the file's modification time `seconds` after the one it had when loaded.
void set_modified(const char* path, const timespec& loaded, long seconds) {
  const timespec times[2] = {loaded, {loaded.tv_sec + seconds, loaded.tv_nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path, times, 0), 0);
}

TEST(DirectoryDisk, AChangeIsTheBytesNotTheTimeOrTheName) {
  const struct {
    const char* what;
    void (*change)(const timespec& loaded);
    DiskChange expected;
  } cases[] = {
      {"untouched", [](const timespec&) {}, DiskChange::same},
      {"touched", [](const timespec& loaded) { set_modified("telvanto.dir", loaded, 30); }, DiskChange::same},
      {"saved again with the same bytes",
       [](const timespec&) {
         write_file("other", "Ann 1\n");
         fs::rename("other", "telvanto.dir");
       },
       DiskChange::same},
      {"same size and time, other bytes",
       [](const timespec& loaded) {
         write_file("telvanto.dir", "Bob 2\n");
         set_modified("telvanto.dir", loaded, 0);
       },
       DiskChange::changed},
      {"replaced by another file",
       [](const timespec&) {
         write_file("other", "Ann 1\nBob 2\n");
         fs::rename("other", "telvanto.dir");
       },
       DiskChange::changed},
      {"removed", [](const timespec&) { fs::remove("telvanto.dir"); }, DiskChange::gone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder(ScratchFolder::Current::yes);
    write_file("telvanto.dir", "Ann 1\n");
    LoadReport report{};
    ASSERT_TRUE(load_directory(nullptr, report));
    struct stat loaded {};
    ASSERT_EQ(::stat("telvanto.dir", &loaded), 0);
    c.change(loaded.st_mtim);
    std::string now;
    EXPECT_EQ(directory_disk_change("telvanto.dir", now), c.expected);
    if (c.expected == DiskChange::changed) {
      EXPECT_EQ(now, read_file("telvanto.dir"));
    }
  }
}

// The file as read stays known through edits and deletions, whether it is kept as bytes or
// as the entries it was read into: touching the file is no change, and another program's
// line comes in beside the user's edit and deletion.
TEST(DirectoryDisk, TheFileAsReadOutlastsEditsAndDeletions) {
  const struct {
    const char* what;
    std::string file;
    std::string added_there;  // the other program's line, put first
    std::string edited;       // the second entry after its first character became X
  } cases[] = {
      {"ASCII", "Ann 1\nBob 2\nCy 3\nDee 4\n", "Eve 5\n", "Xob 2"},
      {"CR LF", "Ann 1\r\nBob 2\r\nCy 3\r\nDee 4\r\n", "Eve 5\r\n", "Xob 2"},
      {"UTF-8 with a mark and characters CP437 lacks",
       "\xEF\xBB\xBF"
       "Ann 1\n\u674E\u738B 2\nCy 3\nDee 4\n",
       "Eve 5\n", "X\u738B 2"},
      {"CP437", "Ann 1\n\x82\x8A 2\nCy 3\nDee 4\n", "Eve 5\n", "X\x8A 2"},
      {"no line end at the end", "Ann 1\n\u674E\u738B 2\nCy 3\nDee 4", "Eve 5\n", "X\u738B 2"},
      {"blanks at a line's end", "Ann 1  \n\u674E\u738B 2\nCy 3\nDee 4\n", "Eve 5\n", "X\u738B 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder(ScratchFolder::Current::yes);
    write_file("telvanto.dir", c.file);
    LoadReport report{};
    ASSERT_TRUE(load_directory(nullptr, report));
    ASSERT_EQ(directory().entry_count, 4);
    // The editor's way: a copy edited, with the character behind its first cell dropped.
    DirectoryLine edited = *directory().entries[1];
    CellMarks marks = entry_cell_marks(edited);
    marks[0] = 0;
    edited.text[0] = 'X';
    entry_keep_marked(edited, marks);
    replace_entry(1, edited);
    delete_entry(2);

    struct stat loaded {};
    ASSERT_EQ(::stat("telvanto.dir", &loaded), 0);
    set_modified("telvanto.dir", loaded.st_mtim, 30);
    std::string now;
    EXPECT_EQ(directory_disk_change("telvanto.dir", now), DiskChange::same);

    const std::size_t mark = c.file.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    write_file("other", c.file.substr(0, mark) + c.added_there + c.file.substr(mark));
    fs::rename("other", "telvanto.dir");
    ASSERT_EQ(directory_disk_change("telvanto.dir", now), DiskChange::changed);
    const DiskMerge merge = merge_with_disk(now);
    EXPECT_EQ(merge.lines, (std::vector<std::string>{"Eve 5", "Ann 1", c.edited, "Dee 4"}));
    EXPECT_TRUE(merge.clashes.empty());
    EXPECT_EQ(merge.taken.added, 1);
    EXPECT_EQ(merge.kept.changed, 1);
    EXPECT_EQ(merge.kept.deleted, 1);
  }
  directory_clear();
}

TEST(UserPlaces, TheVariablesElseTheFoldersUnderHome) {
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
  EXPECT_EQ(shown_path("/home/ann/.local/share/telvanto/telvanto.dir"), "~/.local/share/telvanto/telvanto.dir");
  EXPECT_EQ(shown_path("/home/annex/telvanto.dir"), "/home/annex/telvanto.dir");
  for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) ::unsetenv(name);
}

}  // namespace
