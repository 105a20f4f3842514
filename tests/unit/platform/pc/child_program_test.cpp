// Child programs: where they are found, that no shell reads their name, the terminal lent to
// them and taken back; and F7 in the dialer, which runs tvconfig and takes over its settings.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/settings/config_record.h"
#include "dialer/dialer_settings.h"
#include "dialer/directory_screen.h"
#include "directory/directory.h"
#include "platform/headless/headless.h"
#include "platform/pc/child.h"
#include "platform/pc/pump.h"
#include "platform/pc/video.h"
#include "tests/support/scratch_folder.h"
#include "tui/input.h"
#include "tui/screen.h"
#include "tui/theme.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kF7 = "\x1b[18~";

// The stream is a temporary, closed at the end of its statement, so the script is complete and no
// longer open for writing when a test runs it. The mode comes out as 0744.
void write_program(const fs::path& path, const std::string& script) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "#!/bin/sh\n" << script << "\n";
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// Each test in a folder of its own, with PATH pointing into it only (a tvconfig installed on
// the machine is never found); scripts that need tools name the saved PATH themselves.
class ChildProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.made());
    const char* path = std::getenv("PATH");
    saved_path = path != nullptr ? path : "";
    setenv("PATH", ((folder / "first").string() + ":" + (folder / "second").string()).c_str(), 1);
    headless_install();
    theme_reset();
    input_reset();
  }
  void TearDown() override {
    // The environment belongs to the whole process, so a PATH left pointing into this test's
    // folder would reach later tests.
    setenv("PATH", saved_path.c_str(), 1);
    theme_reset();
  }

  // Declared before folder, which is initialised from it. Tests write relative names such as
  // saved.dat and look for a child's output under folder, so this must also be the current
  // directory.
  ScratchFolder scratch{ScratchFolder::Current::yes};
  fs::path folder = scratch.path();
  std::string saved_path;
};

// PATH in its order; the current directory only where PATH names it, so that a program
// planted in a shared folder never runs unasked.
TEST_F(ChildProgramTest, FoundAlongPathAndInTheCurrentDirectoryOnlyWhenNamed) {
  struct Case {
    const char* what;
    std::string path;  // PATH, with the folder put before each relative entry but "." and ""
    std::vector<std::pair<std::string, int>> programs;  // where (relative to the folder), exit code
    std::vector<std::string> not_executable;
    // The exit code tells which copy ran; -1 means that none could be started.
    int expected;
  };
  const std::vector<Case> cases = {
      {"only along PATH", "first:second", {{"second/tvconfig", 5}}, {}, 5},
      {"PATH in its order", "first:second", {{"first/tvconfig", 4}, {"second/tvconfig", 5}}, {}, 4},
      {"not the current directory", "first:second", {{"tvconfig", 3}}, {}, -1},
      {"nor before PATH", "first:second", {{"tvconfig", 3}, {"second/tvconfig", 5}}, {}, 5},
      {"the current directory where PATH names it", "first:.", {{"tvconfig", 3}}, {}, 3},
      {"an empty entry of PATH is the current directory",
       "second::first",
       {{"tvconfig", 3}, {"first/tvconfig", 4}},
       {},
       3},
      {"a file that cannot run is passed over", "first:second", {{"second/tvconfig", 5}}, {"first/tvconfig"}, 5},
      {"nowhere", "first:second", {}, {"tvconfig"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path;
    // Splits PATH at the colons and keeps empty entries: with F for the folder, "second::first"
    // becomes "F/second::F/first". The end is tested after the entry is added, so the last one is
    // not lost.
    for (std::string_view rest = c.path;;) {
      const std::string entry(rest.substr(0, rest.find(':')));
      path += (entry.empty() || entry == "." ? entry : (folder / entry).string());
      if (rest.find(':') == std::string_view::npos) break;
      path += ':';
      rest.remove_prefix(rest.find(':') + 1);
    }
    setenv("PATH", path.c_str(), 1);
    for (const auto& [where, code] : c.programs) write_program(folder / where, "exit " + std::to_string(code));
    for (const std::string& where : c.not_executable) {
      fs::create_directories((folder / where).parent_path());
      std::ofstream(folder / where) << "#!/bin/sh\nexit 9\n";
    }
    EXPECT_EQ(child_run("tvconfig"), c.expected);
    // The cases share one folder, so a program left behind could be found by the next. fs::remove
    // takes a missing file without error.
    for (const char* where : {"tvconfig", "first/tvconfig", "second/tvconfig"}) fs::remove(folder / where);
  }
  setenv("PATH", (folder / "first").c_str(), 1);
  // A directory normally carries execute bits too, so a lookup that tested only those would take
  // it for a program.
  fs::create_directory(folder / "first" / "tvconfig");
  EXPECT_EQ(child_run("tvconfig"), -1) << "a folder of that name is no program";
}

// The program beside the running one (here the test program itself) before anything on PATH.
TEST_F(ChildProgramTest, BesideTheRunningProgramBeforePath) {
  // The link gives the path of the running test binary, whose file name both decoys below take.
  // PATH names both their folders, so either would be found if the binary's own folder did not
  // come first.
  const fs::path self = fs::read_symlink("/proc/self/exe");
  write_program(folder / "first" / self.filename(), "exit 4");
  write_program(folder / self.filename(), "exit 3");
  setenv("PATH", ((folder / "first").string() + ":.").c_str(), 1);
  EXPECT_EQ(child_find(self.filename().string()), self.string());
  fs::remove(folder / "first" / self.filename());
  fs::remove(folder / self.filename());
  EXPECT_EQ(child_find("tvconfig-nowhere"), "");
}

TEST_F(ChildProgramTest, NoShellReadsTheName) {
  write_program(folder / "first" / "tvconfig", "exit 0");
  for (const char* name : {"tvconfig; touch ran", "$(touch ran)", "tvconfig &&touch ran", ""}) {
    // A tvconfig that exits 0 is on PATH, yet each result is -1: the string is looked up whole as
    // one program name. The empty name finds nothing either.
    EXPECT_EQ(child_run(name), -1) << name;
    EXPECT_FALSE(fs::exists(folder / "ran")) << name;
  }
}

TEST_F(ChildProgramTest, TheChildHasTheTerminalAndGivesItBack) {
  set_video_mode(3);
  pump_flush_frame();
  const int frames = headless_frames();
  EXPECT_EQ(child_run("tvconfig"), -1);
  pump_flush_frame();
  EXPECT_EQ(headless_lends(), 0) << "not found: the terminal was never lent";
  EXPECT_EQ(headless_frames(), frames) << "nor the screen touched";

  // PATH holds no tools here, so echo and kill have to be shell built-ins. The script notes its
  // own path and argument count, then dies of signal 9 and so has no exit code; child_run reports
  // 128 + 9 = 137.
  write_program(folder / "first" / "tvconfig", "echo \"$0 $#\" > ran; kill -KILL $$");
  EXPECT_EQ(child_run("tvconfig"), 128 + 9) << "a killed child still ran";
  EXPECT_EQ(headless_lends(), 1);
  EXPECT_TRUE(video_owns_terminal());
  pump_flush_frame();
  EXPECT_EQ(headless_frames(), frames + 1) << "taken back, the screen is painted anew";
  std::string ran;
  std::getline(std::ifstream(folder / "ran"), ran);
  EXPECT_EQ(ran, (folder / "first" / "tvconfig").string() + " 0") << "found along PATH, started with no arguments";
}

// F7 on the directory screen.
class SetupKeyTest : public ChildProgramTest {
 protected:
  // The base part comes first, for the screen and the folder. The directory and the dialer's
  // settings outlive a test, so both are set afresh before the screen opens on them.
  void SetUp() override {
    ChildProgramTest::SetUp();
    directory_clear();
    insert_entry(0, (std::string("Abernook, Ada 555-0100") + std::string(58, ' ')).c_str());
    dialer_config() = config_defaults();
    load_config();
    open_directory_screen();
  }
  void TearDown() override {
    directory_clear();
    ChildProgramTest::TearDown();
  }
};

TEST_F(SetupKeyTest, TheNewSettingsTakeOver) {
  ConfigRecord saved = config_defaults();
  // An attribute holds the background in its high half and the foreground in its low half: title
  // colour 14 on background 4 gives 0x4E, list colour 10 on 0 gives 0x0A.
  saved.title_color = 14;
  saved.menu_background = 4;
  saved.screen_foreground = 10;
  saved.screen_background = 0;
  saved.border_color = 9;
  saved.outline_style = 2;
  saved.com_port = 1;
  const auto bytes = config_encode(saved);
  std::ofstream("saved.dat", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The script does a setup program's work by putting a ready settings file in place. Only cp gets
  // the saved PATH, which it needs to be found; the quotes keep a PATH with blanks whole.
  write_program(folder / "first" / "tvconfig", "PATH='" + saved_path + "' cp saved.dat tvconfig.dat");

  headless_type(kF7);
  directory_screen_pass();
  EXPECT_EQ(headless_lends(), 1);
  EXPECT_TRUE(dialer_config() == saved);
  EXPECT_EQ(theme_current().border_color, 9);
  EXPECT_EQ(theme_current().outline_style, 2);
  EXPECT_EQ(headless_attr(1, 1), 0x4E) << "the title bar in the new colours";
  EXPECT_EQ(headless_attr(25, 80), text_attribute(saved.prompt_color, 4));
  EXPECT_EQ(headless_attr(3, 1), 0x0A) << "the list in the new colours";
  EXPECT_EQ(headless_row(2).substr(0, 22), "Abernook, Ada 555-0100");
  EXPECT_EQ(video_cursor_shape(), 0x2000);
}

TEST_F(SetupKeyTest, AProgramThatCannotBeStartedChangesNothing) {
  const ConfigRecord before = dialer_config();
  const std::string title_bar = headless_row(1);
  bool looked = false;
  // No tvconfig was written, so the lookup fails. The script runs in order: F7 brings up the error
  // box, the function looks at the screen while the box waits, and "x" closes it.
  headless_type(kF7);
  headless_then([&] {
    EXPECT_NE(headless_row(12).find("       Cannot spawn program       "), std::string::npos) << headless_dump();
    EXPECT_NE(headless_row(10).find("< ERROR DETECTED >"), std::string::npos);
    EXPECT_EQ(headless_bells(), 3);
    looked = true;
  });
  headless_type("x");
  directory_screen_pass();
  // Without this the test could pass although the function never ran and its expectations were
  // skipped.
  EXPECT_TRUE(looked);
  EXPECT_EQ(headless_lends(), 0);
  EXPECT_TRUE(dialer_config() == before);
  EXPECT_EQ(headless_row(1), title_bar);
  EXPECT_EQ(headless_row(12).find("Cannot spawn program"), std::string::npos) << "the box is closed";
}

}  // namespace
