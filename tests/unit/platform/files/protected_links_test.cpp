// Files written in folders that other users share: a link another user planted never
// redirects a save, the emergency copy, the call log, the lock file or the printer file; a
// dangling link never becomes a new file.
// The shared-folder cases need root, to give a link to `nobody`.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "dialer/directory_screen.h"
#include "dialer/printing.h"
#include "dialer/rescue.h"
#include "dialer/time_log_box.h"
#include "directory/directory.h"
#include "directory/directory_place.h"
#include "modem/call_log.h"
#include "platform/files/file_replace.h"
#include "platform/files/shared_file.h"
#include "platform/files/user_places.h"
#include "platform/headless/headless.h"
#include "platform/printing/printer.h"
#include "tests/support/scratch_folder.h"
#include "tui/input.h"
#include "tui/screen.h"

namespace {

namespace fs = std::filesystem;

// A folder like /tmp (sticky, anyone may write) holding a root-owned file outside it.
class SharedFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: links owned by another user are made with lchown";
    const passwd* user = ::getpwnam("nobody");
    if (user == nullptr) GTEST_SKIP() << "no user `nobody` to own the planted links";
    nobody = user->pw_uid;
    nobody_group = user->pw_gid;
    ASSERT_TRUE(scratch.made());
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    fs::create_directory(shared);
    ASSERT_TRUE(write_file(secret, "root's own\n"));
  }

  // A link at `shared`/`name` to the secret file (or to `target`), owned by `owner`.
  void plant_link(const std::string& name, uid_t owner) { plant_link_to(secret, name, owner); }
  void plant_link_to(const fs::path& target, const std::string& name, uid_t owner) {
    ASSERT_EQ(::symlink(target.c_str(), (shared / name).c_str()), 0);
    ASSERT_EQ(::lchown((shared / name).c_str(), owner, owner == 0 ? 0 : nobody_group), 0);
  }

  ScratchFolder scratch;
  fs::path shared = scratch / "shared";
  fs::path secret = scratch / "secret";
  uid_t nobody = 0;
  gid_t nobody_group = 0;
};

TEST_F(SharedFolderTest, ALinkIsFollowedOnlyWhereTheKernelWouldFollowIt) {
  struct Case {
    const char* what;
    mode_t folder_mode;
    bool folder_owned_by_nobody;
    bool link_owned_by_nobody;
    bool followed;
  };
  const Case cases[] = {
      {"another user's link in a sticky shared folder", 01777, false, true, false},
      {"the saver's own link there", 01777, false, false, true},
      {"the folder owner's link there", 01777, true, true, true},
      {"another user's link in a shared folder without the sticky bit", 0777, false, true, true},
      {"another user's link in a sticky folder only its owner may write", 01755, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::chown(shared.c_str(), c.folder_owned_by_nobody ? nobody : 0, 0), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.folder_mode), 0);
    plant_link("telvanto.dir", c.link_owned_by_nobody ? nobody : 0);
    const FileReplaceResult result = file_replace((shared / "telvanto.dir").string(), "the directory\n");
    EXPECT_EQ(result.ok, c.followed) << result.reason;
    EXPECT_EQ(read_file(secret), c.followed ? "the directory\n" : "root's own\n");
    EXPECT_TRUE(fs::is_symlink(shared / "telvanto.dir")) << "the link itself stays";
    if (!c.followed) {
      EXPECT_NE(result.reason.find("another user"), std::string::npos) << result.reason;
    }
    fs::remove(shared / "telvanto.dir");
    ASSERT_TRUE(write_file(secret, "root's own\n"));
  }
}

// Root runs the dialer in the shared folder, changes the directory and is hung up on: the
// emergency copy is a new file beside the planted link, never written through it.
TEST_F(SharedFolderTest, TheEmergencyCopyNeverGoesThroughAPlantedLink) {
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  plant_link("telvanto.dir.save", nobody);
  const fs::path before = fs::current_path();
  fs::current_path(shared);
  const std::string loaded_from = directory_file_path();
  set_directory_file_path("telvanto.dir");
  directory_clear();
  insert_entry(0, (std::string("Doe, Jane  555-0104") + std::string(61, ' ')).c_str());
  directory_screen().directory_changed = true;
  const std::string message = rescue_unsaved_directory();
  directory_screen().directory_changed = false;
  directory_clear();
  set_directory_file_path(loaded_from);
  fs::current_path(before);
  const std::string copy = "telvanto.dir.save.2";
  EXPECT_EQ(message, "The unsaved directory was written to " + copy + ".\n");
  EXPECT_EQ(read_file(secret), "root's own\n");
  EXPECT_TRUE(fs::is_symlink(shared / "telvanto.dir.save"));
  EXPECT_EQ(read_file(shared / copy), "Doe, Jane  555-0104\n");
}

// Root times a call in the shared folder: the record never goes into the link's target.
TEST_F(SharedFolderTest, TheCallLogIsNotAppendedThroughAPlantedLink) {
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  plant_link(kCallLogFile, nobody);
  const fs::path before = fs::current_path();
  fs::current_path(shared);
  headless_install();
  input_reset();
  ASSERT_EQ(set_video_mode(3), 25);
  headless_type("x");
  headless_type("y");
  const int logged = call_log("Doe, Jane", "5550104");
  fs::current_path(before);
  EXPECT_EQ(logged, -1);
  EXPECT_EQ(read_file(secret), "root's own\n");
}

// Whether a descriptor of this process leads to the file.
bool held_open(const fs::path& file) {
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::equivalent(fs::read_symlink(fd.path(), error), file, error)) return true;
  }
  return false;
}

// Root has the directory open in the shared folder, where another user planted the lock
// file: the link is not followed to open the file it leads to, nor to make the file a
// dangling one names. A link root made there is followed.
TEST_F(SharedFolderTest, TheLockFileIsNotOpenedThroughAPlantedLink) {
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const fs::path directory = shared / "telvanto.dir";
  ASSERT_TRUE(write_file(directory, "Doe, Jane  555-0104\n"));
  const fs::path nowhere = scratch / "made-by-the-lock";
  const struct {
    const char* what;
    fs::path target;
    bool nobody_owns_the_link;
    bool used;
  } cases[] = {
      {"another user's link to a file", secret, true, false},
      {"another user's link to nothing", nowhere, true, false},
      {"root's own link to a file", secret, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plant_link_to(c.target, ".telvanto.dir.lock", c.nobody_owns_the_link ? nobody : 0);
    shared_file_join(directory.string());
    EXPECT_EQ(held_open(secret), c.used) << "joining";
    {
      const SharedFileTurn turn(directory.string());  // a save's, or an import's
      EXPECT_EQ(held_open(secret), c.used) << "taking the turn to write";
    }
    shared_file_leave();
    EXPECT_FALSE(fs::exists(nowhere));
    EXPECT_EQ(read_file(secret), "root's own\n");
    if (!c.used) {
      EXPECT_TRUE(fs::is_symlink(shared / ".telvanto.dir.lock")) << "the link itself stays";
    }
    fs::remove(shared / ".telvanto.dir.lock");
  }
}

// TELVANTO_PRINTER names a file in the shared folder that another user linked elsewhere: F6
// neither appends to the link's target nor makes the file a dangling link names.
TEST_F(SharedFolderTest, ThePrinterFileIsNotWrittenThroughAPlantedLink) {
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const fs::path nowhere = scratch / "made-by-printing";
  const struct {
    const char* what;
    fs::path target;
    bool nobody_owns_the_link;
    bool printed;
  } cases[] = {
      {"another user's link to a file", secret, true, false},
      {"another user's link to nothing", nowhere, true, false},
      {"root's own link to a file", secret, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    plant_link_to(c.target, "print.txt", c.nobody_owns_the_link ? nobody : 0);
    ::setenv("TELVANTO_PRINTER", (shared / "print.txt").c_str(), 1);
    EXPECT_EQ(printer_ready(printer_status()), c.printed);
    EXPECT_EQ(printer_print("the directory\n"), c.printed);
    ::unsetenv("TELVANTO_PRINTER");
    EXPECT_FALSE(fs::exists(nowhere));
    EXPECT_EQ(read_file(secret), c.printed ? "root's own\nthe directory\n" : "root's own\n");
    fs::remove(shared / "print.txt");
    ASSERT_TRUE(write_file(secret, "root's own\n"));
  }
}

// The data folder under a home: used only when each folder from it up to the home is root's
// (the user's here) and no one else may write to it; else the current folder's file is.
TEST_F(SharedFolderTest, TheUsersFoldersAreUsedOnlyWhenTheyAreTheirsFromTheHomeDown) {
  const fs::path home = scratch / "home";
  const fs::path data = home / ".local/share/telvanto";
  const fs::path elsewhere = scratch / "elsewhere";
  const fs::path outside = shared / "data";
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string refusal;  // "" when the folder is used
    fs::path data_folder;
  };
  const auto own = [&](const fs::path& folder, uid_t owner, mode_t mode) {
    ASSERT_EQ(::chown(folder.c_str(), owner, 0), 0);
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
  };
  const Case cases[] = {
      {"every folder the user's", [] {}, "", data},
      {"the program's folder another user's", [&] { own(data, nobody, 0700); },
       "~/.local/share/telvanto belongs to nobody", data},
      {"the program's folder writable by all", [&] { own(data, 0, 0777); },
       "others may write to ~/.local/share/telvanto", data},
      {"a folder between writable by its group", [&] { own(home / ".local", 0, 0775); }, "others may write to ~/.local",
       data},
      {"the home a shared folder", [&] { own(home, 0, 01777); }, "others may write to " + home.string(), data},
      {"a link in the home to another user's folder",
       [&] {
         fs::remove(data);
         fs::create_directory(elsewhere);
         own(elsewhere, nobody, 0755);
         fs::create_directory_symlink(elsewhere, data);
       },
       elsewhere.string() + " belongs to nobody", data},
      {"XDG_DATA_HOME in a shared folder, outside the home",
       [&] {
         own(shared, 0, 01777);
         fs::create_directory(outside);
         ::setenv("XDG_DATA_HOME", outside.c_str(), 1);
       },
       "others may write to " + shared.string(), outside / "telvanto"},
  };
  ScratchFolder current(ScratchFolder::Current::yes);  // holds no telvanto.dir
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home);
    fs::remove_all(elsewhere);
    fs::create_directories(data);
    for (const fs::path& folder : {home, home / ".local", home / ".local/share", data}) own(folder, 0, 0700);
    ::setenv("HOME", home.c_str(), 1);
    c.make();
    EXPECT_EQ(user_folder_refusal(user_data_folder()), c.refusal);
    EXPECT_EQ(default_directory_file(), c.refusal.empty() ? (c.data_folder / "telvanto.dir").string() : "telvanto.dir");
    EXPECT_EQ(data_folder_refusal(), c.refusal);
    for (const char* name : {"HOME", "XDG_DATA_HOME"}) ::unsetenv(name);
  }
}

// A save never creates a file where a dangling link points.
TEST(DanglingLink, NeverMadeIntoANewFile) {
  ScratchFolder folder(ScratchFolder::Current::yes);
  fs::create_directory(folder / "elsewhere");
  ASSERT_EQ(::symlink("elsewhere/planted", "telvanto.dir"), 0);
  const FileReplaceResult save = file_replace("telvanto.dir", "the directory\n");
  EXPECT_FALSE(save.ok);
  EXPECT_EQ(save.reason, "telvanto.dir is a link to a file that does not exist");
  EXPECT_FALSE(fs::exists(folder / "elsewhere" / "planted"));
  EXPECT_TRUE(fs::is_symlink(folder / "telvanto.dir"));
}

}  // namespace
