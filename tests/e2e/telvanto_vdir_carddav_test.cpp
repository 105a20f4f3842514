// The dialer on vdirs kept in step with a real CardDAV server: Radicale on 127.0.0.1, a
// vdirsyncer pair for each of two desks, khard as a second writer. An edit at one desk
// reaches the other's screen after both sync; a card khard changed between load and save
// is merged; new cards get UIDs the server takes, and a deleted card leaves the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "tests/e2e/carddav_server.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"
#include "tests/unit/fixtures/vdir_cards.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPlainCard =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:plain-card\r\nFN:Pat Poe\r\nN:Poe;Pat;;;\r\nTEL;TYPE=HOME:555-0142\r\n"
    "END:VCARD\r\n";

// The dialer at a desk: its own working folder, the desk's vdir as its directory, the
// desk's sync command as its setting.
struct DeskScreen {
  ScratchFolder home;
  std::unique_ptr<TerminalSession> session;

  explicit DeskScreen(const Desk& desk) {
    write_config(home / "tvconfig.dat", distinct_theme());
    PtyOptions options = telvanto_options(home, {desk.vdir().string()});
    options.env.emplace_back("TELVANTO_SYNC", desk.sync_command());
    session = std::make_unique<TerminalSession>(std::move(options));
  }
  TerminalSession& s() { return *session; }
};

int row_showing(const TerminalSession& s, std::string_view text) {
  for (int row = 2; row <= 24; ++row) {
    if (s.row_text(row).find(text) != std::string::npos) return row;
  }
  return -1;
}

// Puts the bar on the row that shows the text; the row, or -1.
int bar_to(TerminalSession& s, std::string_view text) {
  s.send(key::kHome);
  s.pump(std::chrono::milliseconds(50));
  const int row = row_showing(s, text);
  for (int k = 2; k < row; ++k) s.send(key::kDown);
  return row;
}

// F2 on the row, the number's last `cut` characters replaced by `typed`, kept.
testing::AssertionResult edit_number(TerminalSession& s, std::string_view row_text, int cut, std::string_view typed) {
  const int row = bar_to(s, row_text);
  if (row < 0) return testing::AssertionFailure() << "no row shows " << row_text << "\n" << s.screen_dump();
  s.send(key::kF2);
  if (!s.wait_for([&] { return s.cursor_visible() && s.cursor_row() == row; }))
    return testing::AssertionFailure() << "no editor on row " << row << "\n" << s.screen_dump();
  s.send(key::kEnd);
  for (int k = 0; k < cut; ++k) s.send("\x7f");
  s.send(typed);
  s.send(key::kEnter);
  if (!s.wait_for_text("Keep Changes")) return testing::AssertionFailure() << s.screen_dump();
  s.send(key::kEnter);
  if (!s.wait_for_text_gone("Keep Changes")) return testing::AssertionFailure() << s.screen_dump();
  return testing::AssertionSuccess();
}

testing::AssertionResult save_and_sync(TerminalSession& s) {
  s.send(key::kF9);
  if (!s.wait_for([&] { return s.row_text(1).find("synced") != std::string::npos; }, std::chrono::seconds(20)))
    return testing::AssertionFailure() << "no \"synced\" on the title bar\n" << s.screen_dump();
  return testing::AssertionSuccess();
}

// The values of the card's TEL lines (grouped or not), in order.
std::vector<std::string> numbers_of(const std::string& card) {
  std::vector<std::string> numbers;
  for (std::size_t pos = 0; pos < card.size();) {
    const std::size_t end = std::min(card.find('\n', pos), card.size());
    std::string line = card.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t colon = line.find(':');
    std::string name = line.substr(0, std::min(line.find(';'), colon));
    if (const std::size_t dot = name.find('.'); dot != std::string::npos) name = name.substr(dot + 1);
    if (name == "TEL" && colon != std::string::npos) numbers.push_back(line.substr(colon + 1));
  }
  return numbers;
}

class CardDav : public testing::Test {
 protected:
  void SetUp() override {
    if (!server_.unavailable().empty()) GTEST_SKIP() << server_.unavailable();
    // Radicale refuses the vCard 2.1 card: its parser takes the quoted-printable soft line
    // break for a line that is not a property. Its bytes are kept in the tests of one vdir.
    for (const FixtureCard& card : kFixtureCards) {
      if (card.bytes != kQuotedPrintableCard) write_file(desk_a_.vdir() / card.file, card.bytes);
    }
    write_file(desk_a_.vdir() / "plain-card.vcf", kPlainCard);
    std::string output;
    ASSERT_EQ(desk_a_.sync(&output), 0) << output;
    ASSERT_EQ(desk_b_.sync(&output), 0) << output;
    ASSERT_EQ(server_.uids().size(), kFixtureCards.size());
  }

  CardDavServer server_;
  Desk desk_a_{server_, "office"};
  Desk desk_b_{server_, "office"};
};

TEST_F(CardDav, AnEditAtOneDeskReachesTheOthersScreenAfterBothSync) {
  DeskScreen a(desk_a_), b(desk_b_);
  ASSERT_TRUE(a.s().wait_for_text("Roe, Jo (home)")) << a.s().screen_dump();
  ASSERT_TRUE(b.s().wait_for_text("Roe, Jo (home)")) << b.s().screen_dump();
  ASSERT_TRUE(edit_number(a.s(), "Roe, Jo (home)", 7, "7654321"));
  ASSERT_TRUE(save_and_sync(a.s()));

  // Desk A's card changed in its TEL and REV alone. (Radicale keeps its own rewrite of a
  // card: it escapes the ';' of X-ANDROID-CUSTOM and orders the lines its way.)
  std::string expected(kAndroidCard);
  expected.replace(expected.find("+49 30 1234567"), 14, "+49 30 7654321");
  const std::string written = read_file(desk_a_.vdir() / "android-card-0002.vcf");
  const std::size_t rev = written.find("REV:");
  ASSERT_NE(rev, std::string::npos) << written;
  EXPECT_EQ(written.substr(0, rev) + written.substr(written.find('\n', rev) + 1), expected);
  EXPECT_EQ(numbers_of(server_.card("android-card-0002")),
            (std::vector<std::string>{"+49 151 2345678", "+49 30 7654321"}));

  std::string output;
  ASSERT_EQ(desk_b_.sync(&output), 0) << output;
  EXPECT_TRUE(b.s().wait_for_text("+49 30 7654321", std::chrono::milliseconds(1000))) << b.s().screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(a.s()));
  EXPECT_TRUE(quit_through_exit_menu(b.s()));
}

TEST_F(CardDav, ACardKhardChangedBetweenLoadAndSaveIsMerged) {
  DeskScreen a(desk_a_);
  ASSERT_TRUE(a.s().wait_for_text("Roe, Jo (mobile)")) << a.s().screen_dump();
  ASSERT_TRUE(edit_number(a.s(), "Roe, Jo (mobile)", 7, "7654321"));

  // khard changes the home number of the same card while the edit waits for F9.
  std::string yaml;
  ASSERT_EQ(desk_a_.khard("show --format yaml uid:android-card-0002", "", &yaml), 0) << yaml;
  const std::size_t home = yaml.find("+49 30 1234567");
  ASSERT_NE(home, std::string::npos) << yaml;
  yaml.replace(home, 14, "+49 30 9999999");
  fs::create_directories(desk_a_.folder() / "yaml");
  write_file(desk_a_.folder() / "yaml" / "edit.yaml", yaml);
  std::string output;
  ASSERT_EQ(desk_a_.khard("edit -i " + (desk_a_.folder() / "yaml" / "edit.yaml").string() + " uid:android-card-0002",
                          "y\n", &output),
            0)
      << output;
  const std::string by_khard = read_file(desk_a_.vdir() / "android-card-0002.vcf");
  ASSERT_NE(by_khard.find("+49 30 9999999"), std::string::npos) << by_khard;

  a.s().send(key::kF9);
  ASSERT_TRUE(a.s().wait_for_text("Merged With The Folder", std::chrono::seconds(20))) << a.s().screen_dump();
  const std::string merged = read_file(desk_a_.vdir() / "android-card-0002.vcf");
  EXPECT_EQ(numbers_of(merged), (std::vector<std::string>{"+49 151 7654321", "+49 30 9999999"})) << merged;
  a.s().send(key::kEnter);
  EXPECT_TRUE(a.s().wait_for_text("synced", std::chrono::seconds(20))) << a.s().screen_dump();
  EXPECT_EQ(numbers_of(server_.card("android-card-0002")), numbers_of(merged));
  EXPECT_TRUE(quit_through_exit_menu(a.s()));
}

TEST_F(CardDav, NewCardsGetUidsTheServerTakesAndADeletedCardLeavesIt) {
  DeskScreen a(desk_a_);
  TerminalSession& s = a.s();
  ASSERT_TRUE(s.wait_for_text("Poe, Pat (home)")) << s.screen_dump();
  for (const std::string_view row : {"Doe, Jane (mobile)\t555-0177", "Doe, John\t555-0178"}) {
    s.send(key::kF3);
    ASSERT_TRUE(s.wait_for([&] { return s.cursor_visible(); })) << s.screen_dump();
    s.send("\x1b[1;5F");  // Ctrl-End: the last F3's text goes
    s.send(row);
    s.send(key::kEnter);
    ASSERT_TRUE(s.wait_for_text("Keep Changes")) << s.screen_dump();
    s.send(key::kEnter);
    ASSERT_TRUE(s.wait_for_text_gone("Keep Changes")) << s.screen_dump();
  }
  bar_to(s, "Poe, Pat (home)");
  s.send(key::kF4);
  ASSERT_TRUE(s.wait_for_text("Delete This Entry?")) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text_gone("Poe, Pat")) << s.screen_dump();
  ASSERT_TRUE(save_and_sync(s));

  EXPECT_FALSE(fs::exists(desk_a_.vdir() / "plain-card.vcf"));
  EXPECT_FALSE(server_.uids().contains("plain-card")) << "the delete reached the server";
  std::vector<std::string> new_uids;
  for (const auto& item : fs::directory_iterator(desk_a_.vdir())) {
    const std::string stem = item.path().stem().string();
    const bool fixture = std::any_of(kFixtureCards.begin(), kFixtureCards.end(),
                                     [&](const FixtureCard& card) { return card.file == item.path().filename(); });
    if (stem.size() == 36 && !fixture) new_uids.push_back(stem);
  }
  ASSERT_EQ(new_uids.size(), 2u);
  EXPECT_NE(new_uids[0], new_uids[1]);
  for (const std::string& uid : new_uids) {
    EXPECT_TRUE(server_.uids().contains(uid)) << uid;
    const std::string card = server_.card(uid);
    EXPECT_NE(card.find("\nUID:" + uid + "\r\n"), std::string::npos) << card;
    // The server takes no second card of that UID.
    EXPECT_GE(server_.put("copy-" + uid + ".vcf", card), 400) << uid;
  }
  EXPECT_EQ(server_.uids().size(), kFixtureCards.size() + 1);
  EXPECT_TRUE(quit_through_exit_menu(s));
}

}  // namespace
