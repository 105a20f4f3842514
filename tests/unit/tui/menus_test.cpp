// Message boxes, pull-down menus and the menu bar on the headless screen, keys only:
// layout cell by cell, the theme's colours, the hot-letter walk, the keys of each widget,
// the help boxes, and the screen coming back exactly on close.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video.h"
#include "tests/unit/fixtures/dotted_backdrop.h"
#include "tui/input.h"
#include "tui/menus.h"
#include "tui/screen.h"
#include "tui/theme.h"

namespace {

// The first string is the title, the last before nullptr is the prompt, and those between are the
// choices, numbered from 1.
constexpr const char* kChangedMenu[] = {"< Directory Has Changed >", "Save to disk", "Forget it", "< Choose One >",
                                        nullptr};
// Three choices start with H, numbers 2, 3 and 5, with Title between them at 4, so the hot-letter
// walk has something to skip and a place to wrap.
constexpr const char* kColorsMenu[] = {"< Colors >", "Border lines",           "Highlighted letter", "Highlighted text",
                                       "Title",      "Highlighted background", "< Choose One >",     nullptr};
constexpr const char* kBaudMenu[] = {"< Baud >", "300", "1200", "2400", "< Choose One >", nullptr};
// 38 characters wide. The items start at offsets 2, 9, 17, 25 and 32, the positions the bar checks
// below count from.
constexpr const char* kBar = "  Lines  Colors  Shadow  Modem  Quit  ";

// Both columns are included, so the result has right - left + 1 characters.
std::string chars(int row, int left, int right) {
  std::string text;
  for (int column = left; column <= right; ++column) text += static_cast<char>(headless_char(row, column));
  return text;
}

// Each key reaches the program as the next thing it waits for.
void then_key(KeyCode code) {
  // A code below 0x100 is a character and goes in the first byte. A larger one carries its scan
  // code in the high byte: 0x4900 becomes {0, 0x49}.
  const PcKey pc =
      code < 0x100 ? PcKey{static_cast<std::uint8_t>(code), 0} : PcKey{0, static_cast<std::uint8_t>(code >> 8)};
  // The key is captured by value because the step runs after this function has returned.
  headless_then([pc] { keyboard_push(pc); });
}
void then_keys(const std::vector<KeyCode>& codes) {
  for (KeyCode code : codes) then_key(code);
}

// Shared start state and closing checks. Widgets are opened over a known backdrop, so anything
// they fail to put back shows up as a differing cell.
class MenusTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  // The theme and the input state outlive a test, so colours set in one would show in the next
  // without this.
  void TearDown() override {
    theme_reset();
    input_reset();
  }

  // Keys only (no mouse driver), the initial theme, and a screen of dots to draw over.
  void start() {
    headless_install({.mouse = false});
    input_reset();
    theme_reset();
    ASSERT_EQ(set_video_mode(3), 25);
    // Snapshot taken once the dots are drawn and before any widget opens; expect_backdrop compares
    // the whole screen with it.
    backdrop = fill_dotted_backdrop();
    // Position and colours differ from what set_video_mode leaves (row 1, column 1, colour 7 on
    // 0), so a widget that resets them instead of restoring them is noticed.
    set_text_position(3, 4);
    set_text_color(14);
    set_background_color(2);
  }

  // The caller's text position and colours come back, the script is used up.
  void expect_caller_state_kept() {
    EXPECT_EQ(get_text_position().row, 3);
    EXPECT_EQ(get_text_position().column, 4);
    EXPECT_EQ(get_text_color(), 14);
    EXPECT_EQ(get_background_color(), 2);
    EXPECT_EQ(headless_pending_steps(), 0u);
  }

  void expect_backdrop() { EXPECT_EQ(video_cells(), backdrop) << headless_dump(); }

  CellMemory backdrop{};
};

TEST_F(MenusTest, ChangedMenuInTheInitialTheme) {
  bool looked = false;
  // Runs while popup_menu waits for its first key, the moment when the menu is fully drawn. It
  // pushes nothing, so the Enter queued next is what ends the menu.
  headless_then([&] {
    looked = true;
    // The box: rows 10-13, columns 28-56, single-line outline, texts in place.
    EXPECT_EQ(chars(10, 28, 56), "\xDA\xC4< Directory Has Changed >\xC4\xBF");
    EXPECT_EQ(chars(11, 28, 56), "\xB3 Save to disk              \xB3");
    EXPECT_EQ(chars(12, 28, 56), "\xB3 Forget it                 \xB3");
    EXPECT_EQ(chars(13, 28, 56), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4< Choose One >\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
    for (int column : {28, 30, 54, 56}) EXPECT_EQ(headless_attr(10, column), 0x70);  // black on light grey
    EXPECT_EQ(headless_attr(13, 35), 0x70);
    for (int column : {28, 56}) EXPECT_EQ(headless_attr(11, column), 0x70);
    // The current choice: light grey on black, its first letter and the blank before it bright white.
    for (int column : {29, 30}) EXPECT_EQ(headless_attr(11, column), 0x0F);
    for (int column : {31, 55}) EXPECT_EQ(headless_attr(11, column), 0x07);
    for (int column : {29, 30}) EXPECT_EQ(headless_attr(12, column), 0x7F);
    for (int column : {31, 55}) EXPECT_EQ(headless_attr(12, column), 0x70);
    // The shadow: dark grey on black over the dots, below and to the right.
    for (int column : {30, 58}) EXPECT_EQ(headless_attr(14, column), 0x08);
    for (int row : {11, 14}) EXPECT_EQ(headless_attr(row, 57), 0x08);
    // The shadow changes attributes and leaves characters alone, so the dots still read through
    // it.
    EXPECT_EQ(chars(14, 30, 58), std::string(29, '.'));
    // The shadow is shifted down one row and right two columns: the bottom one starts at column
    // 30, not 28, and the right one starts below the top row.
    for (int column : {28, 29, 59}) EXPECT_EQ(headless_attr(14, column), kBackdrop);
    for (int column : {57, 58}) EXPECT_EQ(headless_attr(10, column), kBackdrop);
    EXPECT_EQ(get_text_position().row, 11);
    EXPECT_EQ(get_text_position().column, 30);
  });
  then_key(kEnter);
  // An arbitrary value that must be overwritten. Enter alone gives 1, so the pop-up starts on its
  // first choice whatever the caller passes in.
  std::int16_t choice = 7;
  RegionHandle region = popup_menu(10, 28, kChangedMenu, &choice);
  EXPECT_TRUE(looked);
  EXPECT_EQ(choice, 1);
  ASSERT_TRUE(region);
  EXPECT_EQ(region->top, 10);
  EXPECT_EQ(region->left, 28);
  // The saved region includes the shadow: one row below the box's 13 and, for the right edge, two
  // columns past its 56.
  EXPECT_EQ(region->bottom, 14);
  EXPECT_EQ(region->right, 58);
  expect_caller_state_kept();
  // The region is handed back to the caller with the menu still on the screen. Moving it into
  // close_box is what puts the old cells back.
  close_box(std::move(region));
  expect_backdrop();
}

// The colours all differ, so two theme fields swapped in the drawing give a wrong attribute
// somewhere. The background 3 is the high digit of each value checked.
TEST_F(MenusTest, MessageBoxTakesEachColourFromItsField) {
  theme_set_border_color(1);
  theme_set_title_color(2);
  theme_set_text_color(4);
  theme_set_prompt_color(5);
  theme_set_menu_background(3);
  theme_set_outline(2);
  const char* list[] = {"< T >", "body", "< Prompt >", nullptr};
  RegionHandle region = message_box(5, 10, list);
  // W = 10: columns 10-23; title at 10 + (10 - 5 + 4) / 2 = 14.
  EXPECT_EQ(chars(5, 10, 23), "\xC9\xCD\xCD\xCD< T >\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(chars(6, 10, 23), "\xBA body       \xBA");
  EXPECT_EQ(chars(7, 10, 23), "\xC8\xCD< Prompt >\xCD\xBC");
  EXPECT_EQ(headless_attr(5, 10), 0x31);
  EXPECT_EQ(headless_attr(6, 11), 0x31);  // the blanks inside
  EXPECT_EQ(headless_attr(6, 20), 0x31);
  EXPECT_EQ(headless_attr(5, 14), 0x32);
  EXPECT_EQ(headless_attr(6, 12), 0x34);
  // The prompt is centred like the title: 10 + (10 - 10 + 4) / 2 = 12.
  EXPECT_EQ(headless_attr(7, 12), 0x35);
  expect_caller_state_kept();
  close_box(std::move(region));
  expect_backdrop();
}

TEST_F(MenusTest, ShadowDecidesTheRegion) {
  const char* list[] = {"< Notice >", "line", "<ok>", nullptr};
  struct Case {
    std::int16_t shadow;
    int bottom, right;
  };
  // With the shadow the region grows by one row and two columns.
  for (const Case c : {Case{1, 8, 21}, Case{0, 7, 19}}) {
    start();
    theme_set_shadow(c.shadow);
    RegionHandle region = message_box(5, 6, list);  // W = 10: box rows 5-7, columns 6-19
    EXPECT_EQ(region->bottom, c.bottom);
    EXPECT_EQ(region->right, c.right);
    // Two bytes a cell: rows 5-8 by columns 6-21 is 4 * 16 * 2 = 128 with the shadow, 3 * 14 * 2 =
    // 84 without.
    EXPECT_EQ(region->cells.size(), static_cast<std::size_t>((c.bottom - 4) * (c.right - 5) * 2));
    EXPECT_EQ(headless_attr(8, 10), c.shadow ? 0x08 : kBackdrop);
    EXPECT_EQ(headless_attr(6, 20), c.shadow ? 0x08 : kBackdrop);
    close_box(std::move(region));
    expect_backdrop();
  }
}

// The one-character text makes W = 1 and the box 5 columns wide. Without lines the border cells
// still take the box's colours over the dots.
TEST_F(MenusTest, NoLinesOutlineLeavesBlankBorderCells) {
  theme_set_outline(3);
  const char* list[] = {"", "x", "", nullptr};  // empty title and prompt write nothing
  RegionHandle region = message_box(2, 2, list);
  EXPECT_EQ(chars(2, 2, 6), "     ");
  EXPECT_EQ(chars(3, 2, 6), "  x  ");
  EXPECT_EQ(chars(4, 2, 6), "     ");
  EXPECT_EQ(headless_attr(2, 2), 0x70);
  EXPECT_EQ(headless_attr(4, 6), 0x70);
  close_box(std::move(region));
}

struct MenuCase {
  const char* name;
  StringList list;
  std::vector<KeyCode> keys;
  // The number expected in the caller's variable: 1 for the first choice, 0 when the menu was
  // cancelled.
  std::int16_t choice;
};

TEST_F(MenusTest, PopupKeys) {
  // A letter searches onward from the choice after the current one and goes round at the end: from
  // 1, h visits 2, 3, 5 and then 2 again. With b the search comes full circle to 1.
  const std::vector<MenuCase> cases = {
      {"Enter takes the first", kColorsMenu, {kEnter}, 1},
      {"h goes to the next H", kColorsMenu, {'h', kEnter}, 2},
      {"h twice", kColorsMenu, {'h', 'h', kEnter}, 3},
      {"h thrice skips Title", kColorsMenu, {'h', 'h', 'h', kEnter}, 5},
      {"h goes round to the first H", kColorsMenu, {'h', 'h', 'h', 'h', kEnter}, 2},
      {"uppercase like lowercase", kColorsMenu, {'H', 'H', kEnter}, 3},
      {"t", kColorsMenu, {'t', kEnter}, 4},
      {"a letter of no choice stays", kColorsMenu, {'h', 'z', kEnter}, 2},
      {"the current choice's own letter comes back to it", kColorsMenu, {'b', kEnter}, 1},
      {"End", kColorsMenu, {kEnd, kEnter}, 5},
      {"Home", kColorsMenu, {kEnd, kHome, kEnter}, 1},
      {"Up on the first stays", kColorsMenu, {kUp, kEnter}, 1},
      {"Down on the last stays", kColorsMenu, {kEnd, kDown, kEnter}, 5},
      {"Down, Down, Up", kColorsMenu, {kDown, kDown, kUp, kEnter}, 2},
      {"Left, Right and others are ignored", kColorsMenu, {kLeft, kRight, '7', 0x4900, kEnter}, 1},
      {"Esc cancels", kColorsMenu, {kDown, kEsc}, 0},
      {"a digit never reaches a choice", kBaudMenu, {'1', '2', kEnter}, 1},
      {"arrows reach the digit choices", kBaudMenu, {kDown, kDown, kEnter}, 3},
      {"End reaches the last digit choice", kBaudMenu, {kEnd, kUp, kEnter}, 2},
  };
  for (const MenuCase& c : cases) {
    start();
    then_keys(c.keys);
    std::int16_t choice = -1;
    RegionHandle region = popup_menu(10, 28, c.list, &choice);
    EXPECT_EQ(choice, c.choice) << c.name;
    // Shows that the menu read the whole script, so it did not end on an earlier key.
    EXPECT_EQ(headless_pending_steps(), 0u) << c.name;
    close_box(std::move(region));
  }
}

TEST_F(MenusTest, PopupHighlightFollowsTheChoice) {
  // Two steps from choice 1 lead to choice 3, which is on row 13.
  then_keys({'h', 'h'});
  headless_then([] {
    for (int column : {29, 30}) EXPECT_EQ(headless_attr(13, column), 0x0F);  // "Highlighted text", row 10 + 3
    EXPECT_EQ(headless_attr(13, 31), 0x07);
    // The other four choices must be back in normal colours, including 11 and 12, which were
    // highlighted on the way.
    for (int row : {11, 12, 14, 15}) {
      EXPECT_EQ(headless_attr(row, 30), 0x7F) << row;
      EXPECT_EQ(headless_attr(row, 31), 0x70) << row;
    }
    EXPECT_EQ(get_text_position().row, 13);
    EXPECT_EQ(get_text_position().column, 30);
  });
  then_key(kEsc);
  // Starts at a valid choice number so that the 0 can only come from the cancel.
  std::int16_t choice = 5;
  close_box(popup_menu(10, 28, kColorsMenu, &choice));
  EXPECT_EQ(choice, 0);
  expect_backdrop();
}

// Any key that closes the help box also ends the pop-up with choice 0, unlike the bar, which
// carries on. No key is scripted after the x.
TEST_F(MenusTest, PopupHelpThenCancel) {
  bool looked = false;
  headless_then([] { keyboard_push({0, 0x3B}); });  // F1
  headless_then([&] {
    looked = true;
    // menu_help: W = 52, so the box is columns 15-70, rows 8-16; title at 15 + (52 - 13 + 4) / 2.
    EXPECT_EQ(chars(8, 36, 48), "< Menu Help >");
    EXPECT_EQ(headless_char(8, 15), 0xDA);
    EXPECT_EQ(headless_char(16, 70), 0xD9);
    EXPECT_EQ(chars(10, 17, 62), "Use Up and Down Arrow keys, mouse movement, or");
    EXPECT_EQ(chars(16, 26, 58), "< Press any key or mouse button >");
  });
  then_key('x');
  std::int16_t choice = 9;
  RegionHandle region = popup_menu(10, 28, kChangedMenu, &choice);
  EXPECT_TRUE(looked);
  EXPECT_EQ(choice, 0);
  // Row 8 lies above the menu, so once the help box closes it must be plain backdrop across the
  // box's columns and two more.
  EXPECT_EQ(chars(8, 15, 72), std::string(58, '.')) << "the help box is gone";
  EXPECT_EQ(headless_char(10, 28), 0xDA) << "the menu is still there for its caller to close";
  expect_caller_state_kept();
  close_box(std::move(region));
  expect_backdrop();
}

// The bar's colours, position by position: n normal, N hot letter, h highlighted, H hot highlighted.
std::uint8_t bar_attribute(char look) {
  switch (look) {
    case 'n': return 0x71;  // text 1 on menu background 7
    case 'N': return 0x7C;  // hot letter 12 on 7
    case 'h': return 0x4E;  // highlight text 14 on highlight background 4
    default: return 0x4C;   // hot letter 12 on 4
  }
}

// Picks colours that give the four looks four different attributes; with equal ones a misplaced
// highlight could pass.
void use_bar_theme() {
  theme_set_text_color(1);
  theme_set_menu_background(7);
  theme_set_highlight_text_color(14);
  theme_set_highlight_background(4);
  theme_set_hot_letter_color(12);
}

// Checks one attribute per letter of looks, starting at column, then that the text position is on
// the current item's hot letter, cursor columns into the bar.
void expect_bar_look(int row, int column, const std::string& looks, int cursor) {
  for (std::size_t k = 0; k < looks.size(); ++k)
    EXPECT_EQ(headless_attr(row, column + static_cast<int>(k)), bar_attribute(looks[k])) << "position " << k;
  EXPECT_EQ(get_text_position().row, row);
  EXPECT_EQ(get_text_position().column, column + cursor);
}

TEST_F(MenusTest, BarColoursCellByCell) {
  use_bar_theme();
  // Choice 2 is passed in, so Colors is highlighted: its letters at offsets 9-14 plus one blank on
  // either side, 8 to 15.
  headless_then([] {
    //                    "  Lines  Colors  Shadow  Modem  Quit  "
    expect_bar_look(2, 3, "nnNnnnnnhHhhhhhhnNnnnnnnnNnnnnnnNnnnnn", 9);
    EXPECT_EQ(chars(2, 3, 40), kBar);
    EXPECT_EQ(headless_attr(3, 4), kBackdrop);
    for (int column : {5, 42}) EXPECT_EQ(headless_attr(3, column), 0x08);
    EXPECT_EQ(headless_attr(3, 43), kBackdrop);
    EXPECT_EQ(headless_attr(2, 41), kBackdrop);
  });
  then_key(kEnd);
  // After End the highlight has moved to Quit, offsets 31-36, and Colors is back to normal.
  headless_then([] { expect_bar_look(2, 3, "nnNnnnnnnNnnnnnnnNnnnnnnnNnnnnnhHhhhhn", 32); });
  then_key(kEnter);
  std::int16_t choice = 2;
  RegionHandle region = bar_menu(2, 3, kBar, &choice);
  EXPECT_EQ(choice, 5);
  EXPECT_EQ(region->top, 2);
  EXPECT_EQ(region->bottom, 3);
  EXPECT_EQ(region->left, 3);
  // The bar covers columns 3-40 and its shadow reaches 42 on the row below, so the region is two
  // rows high.
  EXPECT_EQ(region->right, 42);
  EXPECT_EQ(chars(2, 3, 40), kBar) << "the bar stays on the screen";
  expect_caller_state_kept();
  close_box(std::move(region));
  expect_backdrop();
}

// The region ends where the bar does, row 1 and column 38, and the row below keeps its backdrop.
TEST_F(MenusTest, BarWithoutShadowSavesOnlyItsRow) {
  theme_set_shadow(0);
  then_key(kEsc);
  std::int16_t choice = 1;
  RegionHandle region = bar_menu(1, 1, kBar, &choice);
  EXPECT_EQ(region->bottom, 1);
  EXPECT_EQ(region->right, 38);
  EXPECT_EQ(headless_attr(2, 3), kBackdrop);
  close_box(std::move(region));
  expect_backdrop();
}

struct BarCase {
  const char* name;
  // Value in the caller's variable before the call. Here it picks the item to start on, which
  // popup_menu does not do.
  std::int16_t start;
  std::vector<KeyCode> keys;
  std::int16_t choice;
};

TEST_F(MenusTest, BarKeys) {
  // Letters search like in the pop-up: from 1, s goes to 3, and c then wraps past the end to 2.
  // Down takes the current item as Enter does, while Up cancels as Esc does. The letter i occurs
  // in Lines and Quit but starts neither, so it moves nothing.
  const std::vector<BarCase> cases = {
      {"choice 0 starts on item 1", 0, {kEnter}, 1},
      {"a negative choice too", -3, {kEnter}, 1},
      {"starts where the caller says", 3, {kEnter}, 3},
      {"Down selects", 4, {kDown}, 4},
      {"Up cancels", 3, {kUp}, 0},
      {"Esc cancels", 3, {kEsc}, 0},
      {"Left on the first stays", 1, {kLeft, kEnter}, 1},
      {"Right on the last stays", 5, {kRight, kEnter}, 5},
      {"Right twice", 2, {kRight, kRight, kEnter}, 4},
      {"End", 1, {kEnd, kEnter}, 5},
      {"Home", 4, {kHome, kEnter}, 1},
      {"m", 1, {'m', kEnter}, 4},
      {"Q", 1, {'Q', kEnter}, 5},
      {"a letter behind goes round", 4, {'l', kEnter}, 1},
      {"s then c", 1, {'s', 'c', kEnter}, 2},
      {"the current item's own letter stays", 2, {'c', kEnter}, 2},
      {"a letter of no item stays", 3, {'x', kEnter}, 3},
      {"lowercase letters only in items are not hot", 1, {'i', kEnter}, 1},
      {"other keys are ignored", 2, {0x3C00, '1', 0x4900, kEnter}, 2},
  };
  for (const BarCase& c : cases) {
    start();
    then_keys(c.keys);
    // A copy, because bar_menu reads the start from this variable and writes the answer to it.
    std::int16_t choice = c.start;
    RegionHandle region = bar_menu(1, 1, kBar, &choice);
    EXPECT_EQ(choice, c.choice) << c.name;
    EXPECT_EQ(headless_pending_steps(), 0u) << c.name;
    close_box(std::move(region));
  }
}

TEST_F(MenusTest, BarHelpKeepsTheBar) {
  use_bar_theme();
  bool looked = false;
  then_key(kF1);
  headless_then([&] {
    looked = true;
    // main_menu_help: W = 52; title at 15 + (52 - 18 + 4) / 2 = 34.
    EXPECT_EQ(chars(8, 34, 51), "< Main Menu Help >");
    EXPECT_EQ(chars(14, 17, 34), "to first position.");
  });
  then_key(kEnter);  // closes the help box only
  // The script reaches this step when the bar waits again, which shows that the Enter before it
  // was used up by the help box. The highlight is still on item 2.
  headless_then([] {
    EXPECT_EQ(chars(8, 15, 72), std::string(58, '.'));
    expect_bar_look(1, 1, "nnNnnnnnhHhhhhhhnNnnnnnnnNnnnnnnNnnnnn", 9);
  });
  // Right moves from 2 to 3 before the Enter, so the answer also proves that the bar still takes
  // keys after the help.
  then_keys({kRight, kEnter});
  std::int16_t choice = 2;
  RegionHandle region = bar_menu(1, 1, kBar, &choice);
  EXPECT_TRUE(looked);
  EXPECT_EQ(choice, 3);
  expect_caller_state_kept();
  close_box(std::move(region));
  expect_backdrop();
}

}  // namespace
