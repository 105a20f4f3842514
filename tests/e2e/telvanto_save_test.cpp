// Sorting with F8 and saving with F9: the file loaded, sorted and trimmed, the saving box
// while it is written, and a folder the program cannot write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"

namespace {

constexpr const char* kSetpriv = "/usr/bin/setpriv";

// In file order: trailing blanks on bob, a blank-led Zed (sorts by "Zed"), two Alices that
// differ in case and number, a bracket (sorts before letters), an entry of blanks only.
const std::vector<std::string> kUnsorted = {
    "bob Brindlecombe    555-0101   ", "  Zed Zennor        555-0102", "Carol Cawthorpe     555-0103", "    ",
    "Alice Abernook      555-0105",    "alice Abernook      555-0104", "[Bracket Club]      555-0106",
};
const std::vector<std::string> kSorted = {
    "    ",
    "[Bracket Club]      555-0106",
    "alice Abernook      555-0104",
    "Alice Abernook      555-0105",
    "bob Brindlecombe    555-0101   ",
    "Carol Cawthorpe     555-0103",
    "  Zed Zennor        555-0102",
};
constexpr std::string_view kSavedFile =
    "\n"
    "[Bracket Club]      555-0106\n"
    "alice Abernook      555-0104\n"
    "Alice Abernook      555-0105\n"
    "bob Brindlecombe    555-0101\n"
    "Carol Cawthorpe     555-0103\n"
    "  Zed Zennor        555-0102\n";

const Box kSavingBox = {10, 27, {"< Confirmed >", " ", " Saving Changes To File... ", " ", "< Telvanto 1.0 >"}};

TEST(Save, SortThenSaveWritesTheLoadedFileSortedAndTrimmed) {
  ScratchFolder folder;
  const TestConfig theme = distinct_theme();
  const std::string original = directory_text(kUnsorted);
  write_file(folder / "phones.txt", original);
  write_config(folder / "tvconfig.dat", theme);
  TerminalSession s(telvanto_options(folder, {"phones.txt"}));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  ASSERT_TRUE(wait_for_list_view(s, kUnsorted, 0, 0, list_colours(theme), highlight_colours(theme)));

  s.send(key::kF8);
  ASSERT_TRUE(wait_for_list_view(s, kSorted, 0, 0, list_colours(theme), highlight_colours(theme)));
  EXPECT_FALSE(std::filesystem::exists(folder / "telvanto.dir")) << "F8 alone must not save";

  const Snapshot before = snapshot(s);
  s.send(key::kF9);
  ASSERT_TRUE(wait_for_box(s, kSavingBox)) << s.screen_dump();
  EXPECT_TRUE(box_is(s, kSavingBox, theme, before));
  ASSERT_TRUE(s.wait_for_text_gone("Saving Changes To File")) << s.screen_dump();
  EXPECT_TRUE(screen_is(s, before)) << "closing the box restores the screen";

  EXPECT_EQ(read_file(folder / "phones.txt"), kSavedFile);
  EXPECT_FALSE(std::filesystem::exists(folder / "telvanto.dir"));

  // Saved: the exit asks nothing more.
  s.send(key::kF10);
  ASSERT_TRUE(wait_for_box(s, kExitMenu)) << s.screen_dump();
  s.send(key::kEnter);
  const auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value()) << s.screen_dump();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  EXPECT_EQ(s.raw_output().find("Directory Has Changed"), std::string::npos);
}

TEST(Save, AFolderThatCannotBeWrittenSaysSoAndKeepsTheChange) {
  if (!std::filesystem::exists(kSetpriv)) GTEST_SKIP() << "setpriv (util-linux) is missing";
  ScratchFolder folder;
  const TestConfig theme = distinct_theme();
  const std::string original = directory_text(kUnsorted);
  write_file(folder / "phones.txt", original);
  write_config(folder / "tvconfig.dat", theme);
  // Owned by root, readable by all, writable by root only; the program runs as nobody.
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);

  PtyOptions options = telvanto_options(folder, {"phones.txt"});
  options.argv.insert(options.argv.begin(), {kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups"});
  TerminalSession s(std::move(options));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();

  s.send(key::kF8);
  ASSERT_TRUE(wait_for_list_view(s, kSorted, 0, 0, list_colours(theme), highlight_colours(theme)));
  s.send(key::kF9);
  ASSERT_TRUE(s.wait_for_text("The directory was not saved:")) << s.screen_dump();
  EXPECT_TRUE(s.wait_for_text("Permission denied")) << s.screen_dump();
  s.send(key::kEnter);  // any key closes the notice
  ASSERT_TRUE(s.wait_for_text_gone("The directory was not saved:")) << s.screen_dump();

  // The change was not saved, so the exit still offers to save it.
  ASSERT_TRUE(forget_the_change_on_exit(s));
  const auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value()) << s.screen_dump();
  EXPECT_EQ(status->code, 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "telvanto.dir"));
  EXPECT_EQ(read_file(folder / "phones.txt"), original);
  std::size_t leftovers = 0;
  for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
    (void)file;
    ++leftovers;
  }
  EXPECT_EQ(leftovers, 2u) << "only phones.txt and tvconfig.dat: no temporary file left behind";
}

}  // namespace
