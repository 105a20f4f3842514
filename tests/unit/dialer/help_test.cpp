// The help pages on the headless screen: paging by keys and buttons, where each page and its
// shadow lie, the texts in place, and the screen under them coming back cell for cell.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "dialer/help.h"
#include "platform/headless/headless.h"
#include "platform/pc/video.h"
#include "tests/unit/fixtures/dotted_backdrop.h"
#include "tests/unit/fixtures/scripted_keys.h"
#include "tui/input.h"
#include "tui/screen.h"
#include "tui/theme.h"

namespace {

constexpr std::uint8_t kShadow = 0x08;

enum class Button { Left, Right };
using Input = std::variant<KeyCode, Button>;

std::string chars(int row, int left, int right) {
  std::string text;
  for (int column = left; column <= right; ++column) text += static_cast<char>(headless_char(row, column));
  return text;
}

// Which page the screen shows: its number line, or 0 for none.
int page_shown() {
  if (chars(19, 4, 10) == " 1 of 2") return 1;
  if (chars(19, 6, 13) == " 2 of 2 ") return 2;
  return 0;
}

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_install();
    input_reset();
    theme_reset();
    ASSERT_EQ(set_video_mode(3), 25);
    backdrop = fill_dotted_backdrop();
    set_cursor_shape(0x0707);
  }
  void TearDown() override { input_reset(); }

  // Each input arrives while a page waits; the page on the screen at that moment is noted.
  std::vector<int> pages_for(const std::vector<Input>& inputs) {
    std::vector<int> seen;
    for (const Input& input : inputs) {
      headless_then([&seen] { seen.push_back(page_shown()); });
      if (const KeyCode* code = std::get_if<KeyCode>(&input)) then_key(*code);
      else then_click(std::get<Button>(input) == Button::Left ? 0 : 1);
    }
    show_help();
    return seen;
  }

  CellMemory backdrop{};
};

TEST_F(HelpTest, Paging) {
  struct Case {
    const char* name;
    std::vector<Input> inputs;
    std::vector<int> pages;
  };
  const Case cases[] = {
      {"Esc leaves page 1", {kEsc}, {1}},
      {"Enter turns, Esc leaves page 2", {kEnter, kEsc}, {1, 2}},
      {"Enter, Enter, Enter: 1, 2, 1, 2", {kEnter, kEnter, kEnter, kEsc}, {1, 2, 1, 2}},
      {"PgDn turns, PgUp goes back", {kPgDn, kPgUp, kEsc}, {1, 2, 1}},
      {"PgUp on page 1 leaves", {kPgUp}, {1}},
      {"PgDn on page 2 leaves", {kEnter, kPgDn}, {1, 2}},
      {"any other key leaves", {kF1}, {1}},
      {"the left button turns like Enter", {Button::Left, Button::Left, Button::Right}, {1, 2, 1}},
      {"the right button leaves page 1", {Button::Right}, {1}},
      {"the right button leaves page 2", {kEnter, Button::Right}, {1, 2}},
  };
  for (const Case& c : cases) {
    SetUp();
    EXPECT_EQ(pages_for(c.inputs), c.pages) << c.name;
    EXPECT_EQ(headless_pending_steps(), 0u) << c.name;
    EXPECT_EQ(video_cells(), backdrop) << c.name << "\n" << headless_dump();
    EXPECT_EQ(video_cursor_shape(), 0x2000) << c.name;
  }
}

struct PageLayout {
  const char* const* page;
  int top, left, bottom, right;
};

void expect_page(const PageLayout& p) {
  // The box and its texts: title on the top border, body from the third column, prompt below.
  for (int row = p.top; row <= p.bottom; ++row) {
    EXPECT_NE(headless_char(row, p.left), '.') << row;
    EXPECT_NE(headless_char(row, p.right), '.') << row;
    EXPECT_EQ(headless_char(row, p.left - 1), '.') << row;
    EXPECT_EQ(headless_char(row, p.right + 1), '.') << row;
  }
  int count = 0;
  while (p.page[count] != nullptr) ++count;
  ASSERT_EQ(p.bottom - p.top + 1, count);
  EXPECT_NE(chars(p.top, p.left, p.right).find(p.page[0]), std::string::npos);
  EXPECT_NE(chars(p.bottom, p.left, p.right).find(p.page[count - 1]), std::string::npos);
  for (int i = 1; i < count - 1; ++i) {
    const std::string line = p.page[i];
    const std::string inside = chars(p.top + i, p.left + 1, p.right - 1);
    EXPECT_EQ(inside, " " + line + std::string(inside.size() - 1 - line.size(), ' ')) << i;
  }
  // The shadow: one row below and two columns right, dots kept under it.
  EXPECT_EQ(headless_attr(p.bottom + 1, p.left + 2), kShadow);
  EXPECT_EQ(headless_attr(p.bottom + 1, p.right + 2), kShadow);
  EXPECT_EQ(headless_attr(p.top + 1, p.right + 2), kShadow);
  EXPECT_EQ(headless_attr(p.bottom + 1, p.left + 1), kBackdrop);
  EXPECT_EQ(headless_attr(p.top, p.right + 1), kBackdrop);
  EXPECT_EQ(headless_attr(p.bottom + 2, p.right + 2), kBackdrop);
  EXPECT_EQ(headless_char(p.bottom + 1, p.right + 2), '.');
}

TEST_F(HelpTest, PagesAndShadowsLieWhereTheyShould) {
  int looked = 0;
  headless_then([&] {
    expect_page({help_page_1, 3, 2, 20, 78});
    ++looked;
    keyboard_push(pc_key(kEnter));
  });
  headless_then([&] {
    expect_page({help_page_2, 5, 4, 20, 76});
    ++looked;
    keyboard_push(pc_key(kEsc));
  });
  show_help();
  EXPECT_EQ(looked, 2);
}

}  // namespace
