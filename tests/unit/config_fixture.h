#pragma once
// What the tests of tvconfig.dat share: the file's bytes read and written, a record a user
// could have saved, and a folder of its own for each test, since the file lives in the
// current directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>


#include "config/settings/config_record.h"
#include "platform/headless/headless.h"
#include "tests/support/scratch_folder.h"
#include "tui/input.h"
#include "tui/theme.h"

namespace config_fixture {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

inline void write_bytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline Bytes encoded(const ConfigRecord& r) {
  const auto bytes = config_encode(r);
  return Bytes(bytes.begin(), bytes.end());
}

// A text field as the file holds it: the text, blanks after it, a terminating zero.
template <std::size_t N>
void set_text(std::array<char, N>& field, std::string_view text) {
  field.fill(' ');
  std::copy(text.begin(), text.end(), field.begin());
  field[N - 1] = '\0';
}

// A record a user could have saved: every colour its own value and in range, so a choice
// stored in the wrong field shows.
inline ConfigRecord saved_config_record() {
  ConfigRecord r = config_defaults();
  r.border_color = 1;
  r.title_color = 2;
  r.text_color = 3;
  r.prompt_color = 4;
  r.highlight_text_color = 5;
  r.hot_letter_color = 6;
  r.screen_foreground = 14;
  r.menu_background = 3;
  r.highlight_background = 6;
  r.screen_background = 1;
  r.outline_style = 2;
  r.shadow_on = 0;
  r.baud_rate = 1200;
  r.com_port = 1;
  set_text(r.dial_prefix, "9,");
  set_text(r.init_string, "ATZ");
  r.reserved = 0xA5;
  return r;
}

// Each test runs in a fresh folder made current, on the headless terminal with the
// initial theme and no keys waiting.
// The theme holds saved_config_record()'s colours, outline and shadow.
inline void expect_theme_of_saved_config_record() {
  const Theme& t = theme_current();
  EXPECT_EQ(t.border_color, 1);
  EXPECT_EQ(t.title_color, 2);
  EXPECT_EQ(t.text_color, 3);
  EXPECT_EQ(t.prompt_color, 4);
  EXPECT_EQ(t.highlight_text_color, 5);
  EXPECT_EQ(t.hot_letter_color, 6);
  EXPECT_EQ(t.menu_background, 3);
  EXPECT_EQ(t.highlight_background, 6);
  EXPECT_EQ(t.outline_style, 2);
  EXPECT_EQ(t.shadow_on, 0);
}

class ConfigFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.made());
    headless_install();
    theme_reset();
    input_reset();
  }
  void TearDown() override { theme_reset(); }

  ScratchFolder scratch{ScratchFolder::Current::yes};
  fs::path folder = scratch.path();
};

}  // namespace config_fixture
