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
#include "tests/support/fake_modem.h"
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
  EXPECT_EQ(row_showing(s, "Appleseed, Johnny (Boat)"), 2) << s.screen_dump();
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
  write_file(cards / ".new.tmp",
             "BEGIN:VCARD\nVERSION:3.0\nUID:aa\nFN:Aaron Aardvark\nN:Aardvark;Aaron;;;\nTEL:555-0123\nEND:VCARD\n");
  const auto written = std::chrono::steady_clock::now();
  fs::rename(cards / ".new.tmp", cards / "aa.vcf");
  ASSERT_TRUE(s.wait_for_text("Aardvark, Aaron", std::chrono::milliseconds(1000))) << s.screen_dump();
  EXPECT_LT(std::chrono::steady_clock::now() - written, std::chrono::milliseconds(1000));
  EXPECT_EQ(row_showing(s, "Aardvark, Aaron"), 2);
  EXPECT_EQ(row_showing(s, "Lima, Ana (work)"), row + 1);
  EXPECT_TRUE(s.wait_for([&] { return cells_have(s, row + 1, 1, 80, highlight_colours(theme)); })) << s.screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(s));
}

TEST(Vdir, AnEntryBeingEditedIsNotReplacedUnderTheEditorAndTheSaveMerges) {
  ScratchFolder folder;
  write_config(folder / "tvconfig.dat", distinct_theme());
  const fs::path cards = folder / "office";
  write_cards(cards);
  TerminalSession s(telvanto_options(folder, {"office"}));
  ASSERT_TRUE(s.wait_for_text("Roe, Jo (home)")) << s.screen_dump();
  const int row = row_showing(s, "Roe, Jo (home)");
  for (int k = 2; k < row; ++k) s.send(key::kDown);
  s.send(key::kF2);
  ASSERT_TRUE(s.wait_for([&] { return s.cursor_visible() && s.cursor_row() == row; })) << s.screen_dump();

  // Another writer changes the card's other number while its row is being edited.
  std::string theirs(kAndroidCard);
  theirs.replace(theirs.find("+49 151 2345678"), 15, "+49 151 9999999");
  write_file(cards / ".android.tmp", theirs);
  fs::rename(cards / ".android.tmp", cards / "android-card-0002.vcf");
  EXPECT_FALSE(s.wait_for_text("+49 151 9999999", std::chrono::milliseconds(700)))
      << "nothing changes under the editor";
  EXPECT_TRUE(s.cursor_visible() && s.cursor_row() == row) << s.screen_dump();

  s.send(key::kEnd);
  for (int k = 0; k < 7; ++k) s.send("\x7f");
  s.send("7654321");
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text("Keep Changes")) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text("+49 30 7654321")) << s.screen_dump();
  EXPECT_FALSE(s.wait_for_text("+49 151 9999999", std::chrono::milliseconds(500)))
      << "a card with an edit here waits for the save\n"
      << s.screen_dump();
  s.send(key::kF9);
  ASSERT_TRUE(s.wait_for_text("Merged With The Folder", std::chrono::seconds(5))) << s.screen_dump();
  std::string expected = theirs;
  expected.replace(expected.find("+49 30 1234567"), 14, "+49 30 7654321");
  EXPECT_EQ(without_rev(read_file(cards / "android-card-0002.vcf")), expected);
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text("+49 151 9999999")) << s.screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// Find, a caller reported by the modem, the call log beside the folder and Ctrl-R, F6: all
// on the rows of the cards. The data folder's telvanto.dir, a folder, is the vdir.
TEST(Vdir, FindCallerIdTheCallLogAndPrintingWorkOnItsRows) {
  ScratchFolder folder;
  FakeModem modem;
  TestConfig config = distinct_theme();
  config.init_string = "ATE0V1";
  write_config(folder / "tvconfig.dat", config);
  write_cards(folder / "telvanto.dir");
  PtyOptions options = telvanto_options(folder);
  options.env.emplace_back("TELVANTO_COM1", modem.path());
  TerminalSession s(std::move(options));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  ASSERT_TRUE(s.wait_for_text("Roe, Jo (home)")) << s.screen_dump();
  ASSERT_TRUE(modem.wait_for("ATE0V1"));

  // The caller's number as the exchange reports it: the bar goes to the row, the call is logged.
  modem.answer("\r\nRING\r\n");
  ASSERT_TRUE(s.wait_for([&] { return s.text(1, 60, 20).find("RING") != std::string::npos; })) << s.screen_dump();
  modem.answer("\r\nDATE=0704\r\nTIME=1405\r\nNMBR=491512345678\r\nNAME=JO ROE\r\n");
  // The caller's name as the call log takes it: the text before the number, without the
  // brackets and marks around it.
  ASSERT_TRUE(s.wait_for([&] { return s.text(1, 60, 20).find("Roe, Jo (mobile") != std::string::npos; }))
      << s.screen_dump();
  const int roe = row_showing(s, "Roe, Jo (mobile)");
  ASSERT_TRUE(s.wait_for([&] { return cells_have(s, roe, 1, 80, highlight_colours(config)); })) << s.screen_dump();
  modem.answer("\r\nRING\r\n");
  const fs::path log = folder / "telvanto.log";
  ASSERT_TRUE(s.wait_for([&] { return read_file(log).find("Incoming:Roe, Jo (mobile)") != std::string::npos; }))
      << read_file(log);
  s.send("\x12");  // Ctrl-R
  ASSERT_TRUE(s.wait_for_text("< Roe, Jo (mobile) >")) << s.screen_dump();
  EXPECT_TRUE(s.contains("1 call")) << s.screen_dump();
  s.send(key::kEsc);
  ASSERT_TRUE(s.wait_for_text_gone("< Roe, Jo (mobile) >")) << s.screen_dump();

  s.send("/");
  ASSERT_TRUE(s.wait_for_text("< Find >")) << s.screen_dump();
  s.send("Lima\r");
  ASSERT_TRUE(s.wait_for_text_gone("< Find >")) << s.screen_dump();
  ASSERT_TRUE(s.wait_for([&] {
    return cells_have(s, row_showing(s, "Lima, Ana (mobile)"), 1, 80, highlight_colours(config));
  })) << s.screen_dump();

  s.send(key::kF6);
  const fs::path printed = printer_file(folder.path());
  ASSERT_TRUE(s.wait_for([&] { return read_file(printed).size() >= 8 * 81; })) << read_file(printed);
  EXPECT_NE(read_file(printed).find("Appleseed, Johnny (Boat)"), std::string::npos);
  EXPECT_TRUE(quit_through_exit_menu(s)) << "nothing changed";
}

}  // namespace
