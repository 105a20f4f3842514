// The dialer on a vdir: the cards' numbers as rows, a card that cannot be read named in a
// box, an edit written back into the one card without touching its other bytes, and a
// card another writer puts into the folder on screen within a second, without a key, the
// bar staying on its entry.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"
#include "tests/unit/fixtures/vdir_cards.h"

namespace {

namespace fs = std::filesystem;

void write_cards(const fs::path& folder) {
  fs::create_directories(folder);
  for (const FixtureCard& card : kFixtureCards) write_file(folder / card.file, card.bytes);
}

// The card without its REV line, which a save brings up to date.
std::string without_rev(std::string card) {
  const std::size_t rev = card.find("REV:");
  if (rev != std::string::npos) card.erase(rev, card.find('\n', rev) + 1 - rev);
  return card;
}

int row_showing(const TerminalSession& s, std::string_view text) {
  for (int row = 2; row <= 24; ++row) {
    if (s.row_text(row).find(text) != std::string::npos) return row;
  }
  return -1;
}

TEST(Vdir, ShowsTheCardsNamesTheUnreadableOneAndWritesAnEditIntoItsCardAlone) {
  ScratchFolder folder;
  write_config(folder / "tvconfig.dat", distinct_theme());
  const fs::path cards = folder / "office";
  write_cards(cards);
  write_file(cards / "broken.vcf", "BEGIN:VCARD\nFN:Half\n");
  write_file(cards / ".vdirsyncer-upload.vcf", "BEGIN:VCARD\nFN:Hidden Card\nTEL:555-0100\nEND:VCARD\n");
  struct stat apple_before {};
  stat((cards / kFixtureCards[0].file).c_str(), &apple_before);

  TerminalSession s(telvanto_options(folder, {"office"}));
  ASSERT_TRUE(s.wait_for_text("Cards Not Read")) << s.screen_dump();
  EXPECT_TRUE(s.contains("broken.vcf could not be read:")) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text_gone("Cards Not Read")) << s.screen_dump();
  EXPECT_EQ(row_showing(s, "Appleseed, Johnny (boat)"), 2) << s.screen_dump();
  EXPECT_NE(row_showing(s, "Müller, Jürgen (mobile)"), -1) << s.screen_dump();
  EXPECT_EQ(row_showing(s, "Hidden Card"), -1) << "dot files are not cards";

  // Sorted by name, then kind.
  const int row = row_showing(s, "Roe, Jo (home)");
  ASSERT_GT(row, 2) << s.screen_dump();
  for (int k = 2; k < row; ++k) s.send(key::kDown);
  s.send(key::kF2);
  ASSERT_TRUE(s.wait_for([&] { return s.cursor_visible() && s.cursor_row() == row; })) << s.screen_dump();
  s.send(key::kEnd);
  for (int k = 0; k < 7; ++k) s.send("\x7f");
  s.send("7654321");
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text("Keep Changes")) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text("+49 30 7654321")) << s.screen_dump();
  s.send(key::kF9);
  ASSERT_TRUE(s.wait_for_text("Saving Changes To File")) << s.screen_dump();
  ASSERT_TRUE(s.wait_for_text_gone("Saving Changes To File")) << s.screen_dump();

  std::string expected(kAndroidCard);
  expected.replace(expected.find("+49 30 1234567"), 14, "+49 30 7654321");
  EXPECT_EQ(without_rev(read_file(cards / "android-card-0002.vcf")), expected);
  for (const FixtureCard& card : kFixtureCards) {
    if (card.file == "android-card-0002.vcf") continue;
    EXPECT_EQ(read_file(cards / card.file), card.bytes) << card.file;
  }
  struct stat apple_after {};
  stat((cards / kFixtureCards[0].file).c_str(), &apple_after);
  EXPECT_EQ(apple_after.st_ino, apple_before.st_ino) << "a card without changes is not written";
  EXPECT_EQ(read_file(cards / "broken.vcf"), "BEGIN:VCARD\nFN:Half\n");
  EXPECT_TRUE(quit_through_exit_menu(s));
}

TEST(Vdir, AnotherWritersCardShowsWithinASecondWithTheBarOnItsEntry) {
  ScratchFolder folder;
  const TestConfig theme = distinct_theme();
  write_config(folder / "tvconfig.dat", theme);
  const fs::path cards = folder / "office";
  write_cards(cards);
  TerminalSession s(telvanto_options(folder, {"office"}));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  ASSERT_TRUE(s.wait_for_text("Roe, Jo (home)")) << s.screen_dump();
  const int row = row_showing(s, "Lima, Ana (work)");
  for (int k = 2; k < row; ++k) s.send(key::kDown);
  ASSERT_TRUE(s.wait_for([&] { return cells_have(s, row, 1, 80, highlight_colours(theme)); })) << s.screen_dump();

  // As vdirsyncer writes: a temporary file, renamed to the card's name. The new card sorts
  // before the bar's entry, which moves down a row with it.
  write_file(cards / ".new.tmp", "BEGIN:VCARD\nVERSION:3.0\nUID:aa\nFN:Aaron Aardvark\nN:Aardvark;Aaron;;;\nTEL:555-0123\nEND:VCARD\n");
  const auto written = std::chrono::steady_clock::now();
  fs::rename(cards / ".new.tmp", cards / "aa.vcf");
  ASSERT_TRUE(s.wait_for_text("Aardvark, Aaron", std::chrono::milliseconds(1000))) << s.screen_dump();
  EXPECT_LT(std::chrono::steady_clock::now() - written, std::chrono::milliseconds(1000));
  EXPECT_EQ(row_showing(s, "Aardvark, Aaron"), 2);
  EXPECT_EQ(row_showing(s, "Lima, Ana (work)"), row + 1);
  EXPECT_TRUE(s.wait_for([&] { return cells_have(s, row + 1, 1, 80, highlight_colours(theme)); })) << s.screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(s));
}

}  // namespace
