// The directory screen driven through the headless terminal: bars, the highlight bar,
// scrolling and its clamp, paging, the letter jump, sort and the changed flag.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dialer/dialer_settings.h"
#include "dialer/directory_screen.h"
#include "directory/directory.h"
#include "directory/directory_place.h"
#include "platform/headless/headless.h"
#include "tui/input.h"
#include "tui/theme.h"

namespace {

// The keys are typed as the escape sequences a terminal sends, so these tests pass through the
// decoding of input as well.
constexpr const char* kDown = "\x1b[B";
constexpr const char* kUp = "\x1b[A";
constexpr const char* kEnd = "\x1b[F";
constexpr const char* kHome = "\x1b[H";
constexpr const char* kPgUp = "\x1b[5~";
constexpr const char* kPgDn = "\x1b[6~";

// The text may have at most 80 characters: with a longer one the unsigned subtraction wraps round
// and the string constructor throws.
std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// Directory, settings, input and screen state are shared by the whole program, so SetUp puts them
// back before each test. Without that, the colours set in one test would still be there in the
// next.
class DirectoryScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_install();
    input_reset();
    directory_clear();
    set_directory_file_path(kDirectoryFileName);  // the title bar names any other file: none is loaded here
    // The defaults go in before load_config, which without a file has nothing to replace them
    // with.
    dialer_config() = config_defaults();
    load_config();  // no tvconfig.dat in the test's folder: defaults stay
  }
  void TearDown() override { directory_clear(); }

  void fill(const std::vector<std::string>& lines) {
    // Inserting at the current count appends, so the entries keep the order of the list.
    for (const std::string& line : lines) insert_entry(directory().entry_count, padded(line).c_str());
  }
  void fill_numbered(int n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n; ++i) {
      char text[40];
      // The phone number ends in the entry's own number modulo 100: entry 29 reads "Entry 029
      // 555-0129", which lets a test tell from a screen row which entry it shows.
      std::snprintf(text, sizeof text, "Entry %03d   555-01%02d", i, i % 100);
      lines.emplace_back(text);
    }
    fill(lines);
  }
  // Opens the screen and runs one pass per key.
  void press(const std::vector<std::string>& keys) {
    // All keys are queued before the first pass. Each string must be exactly one key, however many
    // bytes it has, because the passes are counted by strings.
    for (const std::string& k : keys) headless_type(k);
    for (std::size_t i = 0; i < keys.size(); ++i) directory_screen_pass();
  }
  // Runs `look` while the program waits for the next key, with the highlight bar painted.
  void while_waiting(const std::function<void()>& look) {
    bool looked = false;
    // The look is queued ahead of the Left key, so it runs while the pass is waiting for that key.
    headless_then([&] {
      look();
      looked = true;
    });
    press({"\x1b[D"});  // Left does nothing here
    // If the look did not run, the expectations inside it would be skipped and the test would pass
    // without checking anything.
    EXPECT_TRUE(looked);
  }
  std::vector<std::string> times(int n, const char* key) {
    return std::vector<std::string>(static_cast<std::size_t>(n), key);
  }

  // window_top is the index of the entry in list row 0, and bar_row counts list rows from 0. List
  // row 0 is screen row 2, so the bar's entry is window() + bar() and its screen row is bar() + 2.
  int window() const { return directory_screen().window_top; }
  int bar() const { return directory_screen().bar_row; }
};

TEST_F(DirectoryScreenTest, BarsListAndHighlightInTheRecordsColours) {
  fill_numbered(3);
  ConfigRecord& config = dialer_config();
  // The seven colours all differ, so a mix-up of two settings shows. An attribute is background
  // times 16 plus foreground: title 14 on 1 gives 0x1E, prompt 4 on 1 gives 0x14, the bar 15 on 6
  // gives 0x6F.
  config.title_color = 14;
  config.prompt_color = 4;
  config.menu_background = 1;
  config.screen_foreground = 2;
  config.screen_background = 0;
  config.highlight_text_color = 15;
  config.highlight_background = 6;
  open_directory_screen();
  press({kDown});
  while_waiting([] {
    EXPECT_EQ(headless_row(1), padded(" Telvanto 1.0: Telephone Dialer        "));
    EXPECT_EQ(headless_row(25), padded(" F1=Hlp F2=Ed F3=Add F4=Del F5=Log F6=Prn F7=Setup F8=Srt F9=Save F10=Exit"));
    // Both edges and the middle are checked because the colours must fill the full width, also
    // where there is only padding.
    for (int column : {1, 40, 80}) {
      EXPECT_EQ(headless_attr(1, column), 0x1E);
      EXPECT_EQ(headless_attr(25, column), 0x14);
      EXPECT_EQ(headless_attr(2, column), 0x02);  // list row 0: the bar has left it
      EXPECT_EQ(headless_attr(3, column), 0x6F);  // list row 1: the bar
      EXPECT_EQ(headless_attr(24, column), 0x02);
    }
    EXPECT_EQ(headless_row(3), padded("Entry 001   555-0101"));
  });
}

TEST_F(DirectoryScreenTest, DefaultColoursAreReadable) {
  fill_numbered(3);
  open_directory_screen();
  press({kDown});
  while_waiting([] {
    // The low four bits are the foreground and the next three the background; 0x6F splits into 15
    // and 6. Bit 7 is left out.
    const auto fg = [](std::uint8_t a) { return a & 0x0F; };
    const auto bg = [](std::uint8_t a) { return (a >> 4) & 0x07; };
    for (int row : {1, 2, 3, 25}) EXPECT_NE(fg(headless_attr(row, 1)), bg(headless_attr(row, 1))) << row;
    EXPECT_NE(bg(headless_attr(3, 1)), bg(headless_attr(2, 1)));
  });
}

TEST_F(DirectoryScreenTest, HoldingDownThroughThirtyEntriesStopsAtTheClamp) {
  fill_numbered(30);
  open_directory_screen();
  press(times(40, kDown));
  // The window stops with the last 12 entries in view: 30 - 12 = 18. Entry 29 then stands in list
  // row 29 - 18 = 11, and the bar at row 22 is on a blank row below it.
  EXPECT_EQ(window(), 18);
  EXPECT_EQ(bar(), 22);
  EXPECT_EQ(headless_row(13), padded("Entry 029   555-0129"));  // list row 11
  EXPECT_EQ(headless_row(14), padded(""));
}

TEST_F(DirectoryScreenTest, AShortListNeverScrolls) {
  fill_numbered(12);
  open_directory_screen();
  press(times(30, kDown));
  // With 12 entries the limit is 12 - 12 = 0, yet the bar still goes down to row 22, past the last
  // entry in row 11.
  EXPECT_EQ(window(), 0);
  EXPECT_EQ(bar(), 22);
}

TEST_F(DirectoryScreenTest, DownOnTinyLists) {
  open_directory_screen();
  press({kDown});
  EXPECT_EQ(bar(), 0);
  directory_clear();
  fill_numbered(1);
  // The row is set by hand to put the bar far below the only entry. Down then takes it from 22 to
  // 21 and leaves the window alone.
  directory_screen().bar_row = 22;
  press({kDown});
  EXPECT_EQ(bar(), 21);
  EXPECT_EQ(window(), 0);
}

struct PagingCase {
  const char* name;
  std::vector<std::string> keys;
  int window, bar;
};

TEST_F(DirectoryScreenTest, PagingHomeAndEndWithAHundredEntries) {
  // A page is 22 entries and the last window top is 100 - 12 = 88, so two PgDn give 44 and five
  // stop at 88 instead of 110. PgDn and Up give 22 - 1 = 21. Home also takes the bar back to row
  // 0, while PgDn leaves it where it is.
  const std::vector<PagingCase> cases = {
      {"End shows the last 12", {kEnd}, 88, 0},
      {"PgDn past the end is clamped", {kPgDn, kPgDn, kPgDn, kPgDn, kPgDn}, 88, 0},
      {"PgDn twice", {kPgDn, kPgDn}, 44, 0},
      {"PgUp before the start", {kPgDn, kPgUp, kPgUp}, 0, 0},
      {"Home", {kDown, kDown, kPgDn, kHome}, 0, 0},
      {"Up at the top scrolls back", {kPgDn, kUp}, 21, 0},
      {"bar keeps its row over paging", {kDown, kDown, kPgDn}, 22, 2},
  };
  fill_numbered(100);
  for (const PagingCase& c : cases) {
    // Opening the screen again puts window and bar back to 0, so no case depends on the one
    // before.
    open_directory_screen();
    press(c.keys);
    EXPECT_EQ(window(), c.window) << c.name;
    EXPECT_EQ(bar(), c.bar) << c.name;
  }
  open_directory_screen();
  press({kEnd});
  EXPECT_EQ(headless_row(2), padded("Entry 088   555-0188"));
  EXPECT_EQ(headless_row(13), padded("Entry 099   555-0199"));
}

TEST_F(DirectoryScreenTest, LetterJump) {
  // The indexes matter: 0 and 1 are the two decoys, Anna fills 2 to 21, Bob Baker is 22, Carl
  // fills 23 to 42 and Zed is 43. With 44 entries the last window top is 32, which puts Zed in row
  // 43 - 32 = 11.
  std::vector<std::string> lines = {"  Bob indented 555-0100", "alice lowercase 555-0101"};
  for (int i = 0; i < 20; ++i) lines.push_back("Anna " + std::to_string(i));
  lines.push_back("Bob Baker 555-0102");
  for (int i = 0; i < 20; ++i) lines.push_back("Carl " + std::to_string(i));
  lines.push_back("Zed Last 555-0199");
  fill(lines);
  struct Case {
    const char* key;
    int window, bar;
  };
  const Case cases[] = {
      {"B", 22, 0},   // the blank-led Bob is skipped
      {"b", 22, 0},   // lowercase jumps like uppercase
      {"A", 2, 0},    // "alice" never matches: only the exact uppercase byte does
      {"Z", 32, 11},  // among the last 12: the window is clamped, the bar stands on Zed
  };
  for (const Case& c : cases) {
    open_directory_screen();
    press({c.key});
    EXPECT_EQ(window(), c.window) << c.key;
    EXPECT_EQ(bar(), c.bar) << c.key;
  }
  open_directory_screen();
  press({kDown, kDown, "Q"});  // no match: nothing moves
  EXPECT_EQ(window(), 0);
  EXPECT_EQ(bar(), 2);
}

TEST_F(DirectoryScreenTest, SortSetsChangedEvenWhenNothingMoves) {
  // The two entries are already in order, so the flag can only come from the sort key, not from a
  // moved entry.
  fill({"Alpha", "Beta"});
  open_directory_screen();
  EXPECT_FALSE(directory_screen().directory_changed);
  press({"\x1b[19~"});
  EXPECT_TRUE(directory_screen().directory_changed);
  EXPECT_EQ(headless_row(2), padded("Alpha"));
}

TEST_F(DirectoryScreenTest, EscAndTheRightButtonDoNothing) {
  fill_numbered(5);
  open_directory_screen();
  press({kDown, "\x1b"});
  // The right button, pressed once get_input has cleared the earlier presses.
  headless_then([] {});
  headless_then([] {});
  headless_mouse({MouseReport::Kind::Press, 1, 40, 12});
  headless_mouse({MouseReport::Kind::Release, 1, 40, 12});
  directory_screen_pass();
  // Row 1 is where the Down key left the bar; neither Esc nor the click at screen row 12 has moved
  // it.
  EXPECT_EQ(bar(), 1);
  EXPECT_EQ(window(), 0);
  EXPECT_FALSE(directory_screen().directory_changed);
}

}  // namespace
