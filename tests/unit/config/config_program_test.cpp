// The configuration program driven through the headless terminal: every menu's effect on
// the saved file, the introduction box showing each choice, the screen rebuild, the start-up
// read, and saving or quitting without saving.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/settings/config_record.h"
#include "config/tvconfig/tvconfig_program.h"
#include "platform/headless/headless.h"
#include "tests/unit/fixtures/config_fixture.h"
#include "tests/unit/fixtures/file_size_limit.h"
#include "tui/input.h"
#include "tui/screen.h"
#include "tui/theme.h"

namespace {

using namespace config_fixture;
using Keys = std::vector<std::string>;

constexpr const char* kEnter = "\r";
constexpr const char* kEsc = "\x1b";
constexpr const char* kDown = "\x1b[B";
constexpr std::uint8_t kShade = 177;

// downs(0) is empty, which is how choice 1 is taken: it is marked when a menu opens.
Keys downs(int n) { return Keys(static_cast<std::size_t>(n), kDown); }
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// From the bar: open the pull-down by its letter and take choice n (1-based).
Keys pick(const char* bar_letter, int choice) { return Keys{bar_letter, kEnter} + downs(choice - 1) + Keys{kEnter}; }
// From an open pull-down or list: choice n.
Keys then_pick(int choice) { return downs(choice - 1) + Keys{kEnter}; }
// Enter opens the menu of Q; its first choice saves, its second does not.
const Keys kSaveAndQuit = {"Q", kEnter, kEnter};
const Keys kQuitWithoutSaving = {"Q", kEnter, kDown, kEnter};

// Little-endian, built from the highest byte down: 2C 01 gives 0x012C = 300. Two-byte fields are
// signed, so FF FF gives -1.
int field_at(const Bytes& bytes, std::size_t offset, std::size_t width) {
  int value = 0;
  for (std::size_t i = width; i-- > 0;) value = value << 8 | bytes[offset + i];
  return width == 2 ? static_cast<std::int16_t>(value) : value;
}

// Runs the program on keys queued beforehand. type fills the headless terminal's queue,
// headless_then puts a check between two keys, and run or run_and_look lets the program use them
// up; tests that need the record or a look between passes call config_program_start and
// config_program_pass on a ConfigProgram of their own. As nothing types while the program runs,
// the queue must already hold the keys that bring a whole run to its end.
class ConfigProgramTest : public ConfigFolderTest {
 protected:
  static void type(const Keys& keys) {
    for (const std::string& k : keys) headless_type(k);
  }
  // Runs the whole program on these keys; they must end it.
  static int run(const Keys& keys) {
    type(keys);
    const int code = config_program_run();
    EXPECT_EQ(headless_pending_steps(), 0u) << "the program ended before its keys did";
    return code;
  }
  // Runs the program until `look` has run at the wait after the keys, then quits without saving.
  static void run_and_look(const Keys& keys, const std::function<void()>& look) {
    // Without this flag a program that ended early would skip the checks and the test would pass.
    bool looked = false;
    type(keys);
    headless_then([&] {
      look();
      looked = true;
    });
    type(kQuitWithoutSaving);
    config_program_run();
    EXPECT_TRUE(looked);
  }
};

// One row of the table below: the keys from the bar to the choice, and the value that the width
// bytes at offset in the saved file must then hold.
struct MenuEffect {
  const char* what;
  Keys keys;
  std::size_t offset, width;
  int value;
};

TEST_F(ConfigProgramTest, EachMenuChoiceLandsAtItsOffset) {
  // Colours and ports are stored as the choice's number less 1 (Magenta, choice 6, as 5), line
  // styles as the number itself, speeds as the baud rate.
  const std::vector<MenuEffect> effects = {
      {"Single line", pick("L", 1), 26, 2, 1},
      {"Double line", pick("L", 2), 26, 2, 2},
      {"No lines", pick("L", 3), 26, 2, 3},
      {"Menu background: Magenta", pick("C", 1) + then_pick(6), 14, 4, 5},
      {"Border lines: Bright white", pick("C", 2) + then_pick(16), 0, 2, 15},
      {"Title: Black", pick("C", 3) + then_pick(1), 2, 2, 0},
      {"Choices text: Red", pick("C", 4) + then_pick(5), 4, 2, 4},
      {"Prompt: Bright green", pick("C", 5) + then_pick(11), 6, 2, 10},
      {"Highlighted letter: Bright red", pick("C", 6) + then_pick(13), 10, 2, 12},
      {"Highlighted text: Bright blue", pick("C", 7) + then_pick(10), 8, 2, 9},
      {"Screen foreground: Brown", pick("C", 8) + then_pick(7), 12, 2, 6},
      {"Highlighted background: White", pick("C", 9) + then_pick(8), 18, 4, 7},
      {"Screen background: Cyan", pick("C", 10) + then_pick(4), 22, 4, 3},
      {"Shadow off", pick("S", 1), 28, 2, 0},
      {"Shadow on", pick("S", 2), 28, 2, 1},
      {"Com 1", pick("M", 1) + then_pick(1), 32, 2, 0},
      {"Com 4", pick("M", 1) + then_pick(4), 32, 2, 3},
      {"300 baud", pick("M", 2) + then_pick(1), 30, 2, 300},
      {"1200 baud", pick("M", 2) + then_pick(2), 30, 2, 1200},
      {"2400 baud", pick("M", 2) + then_pick(3), 30, 2, 2400},
      {"4800 baud", pick("M", 2) + then_pick(4), 30, 2, 4800},
      {"9600 baud", pick("M", 2) + then_pick(5), 30, 2, 9600},
  };
  for (const MenuEffect& effect : effects) {
    SCOPED_TRACE(effect.what);
    // Each round starts from the same file and theme, so that one row's change cannot show up in
    // the next.
    write_bytes("tvconfig.dat", encoded(saved_config_record()));
    theme_reset();
    EXPECT_EQ(run(effect.keys + kSaveAndQuit), 0);
    Bytes expected = encoded(saved_config_record());
    Bytes saved = read_bytes("tvconfig.dat");
    ASSERT_EQ(saved.size(), 102u);
    EXPECT_EQ(field_at(saved, effect.offset, effect.width), effect.value);
    // The changed field gets its old bytes back, and the comparison then covers all 102 bytes but
    // those.
    for (std::size_t i = 0; i < effect.width; ++i) saved[effect.offset + i] = expected[effect.offset + i];
    EXPECT_EQ(saved, expected) << "no other byte changes";
  }
}

TEST_F(ConfigProgramTest, PhoneTypeStoresTheDialCommand) {
  // The length is given because the text ends in a NUL that belongs to the field; without it the
  // string would stop before the NUL.
  const std::vector<std::pair<int, std::string>> types = {{1, std::string("ATDP\0", 5)}, {2, std::string("ATDT\0", 5)}};
  ConfigRecord start = saved_config_record();
  // Neither command, so the expected bytes can only come from the choice.
  set_text(start.dial_command, "XXXX");
  for (const auto& [choice, bytes] : types) {
    write_bytes("tvconfig.dat", encoded(start));
    run(pick("M", 3) + then_pick(choice) + kSaveAndQuit);
    const Bytes saved = read_bytes("tvconfig.dat");
    EXPECT_EQ(std::string(saved.begin() + 34, saved.begin() + 39), bytes);
  }
}

// The Modem menu's editors: Esc keeps what was typed in the buffer but not in the record,
// Enter stores it, any other key that ends the editor edits again from the field's start.
TEST_F(ConfigProgramTest, DialPrefixEditor) {
  write_bytes("tvconfig.dat", encoded(saved_config_record()));
  ConfigProgram program;
  // End goes behind the stored "9,", so the 8 becomes the third character.
  type(pick("M", 4) + Keys{"\x1b[F", "8", kEsc});
  config_program_start(program);
  // One pass is one turn through the bar; the program object lives on, and with it the buffer the
  // next pass reopens.
  config_program_pass(program);
  EXPECT_EQ(config_text(program.record.dial_prefix), "9," + std::string(18, ' '));
  EXPECT_EQ(std::string(program.prefix_buffer.data()), "9,8" + std::string(17, ' '));

  bool looked = false;
  type(pick("M", 4));
  // Runs while the editor is open, before the Tab below is read. Row strings count from 0, so
  // substr(31, 20) is columns 32 to 51.
  headless_then([&] {
    EXPECT_EQ(headless_row(5).substr(31, 20), "9,8" + std::string(17, ' ')) << "the typed text is back";
    EXPECT_EQ(headless_row(3).substr(29, 24), "\xC9\xCD\xCD< Dialing Prefix >\xCD\xCD\xBB");
    looked = true;
  });
  // Tab leaves the editor without storing; the 7 then goes in before "9,8", and one trailing space
  // gives way to keep the 20 characters.
  type({"\t", "7", kEnter});
  config_program_pass(program);
  EXPECT_TRUE(looked);
  EXPECT_EQ(config_text(program.record.dial_prefix), "79,8" + std::string(16, ' '))
      << "Tab ends the editor, which starts again on the first character";
  EXPECT_EQ(program.record.dial_prefix[20], '\0');
}

TEST_F(ConfigProgramTest, InitStringEditorPutsTheDefaultBack) {
  write_bytes("tvconfig.dat", encoded(saved_config_record()));
  // 14 characters and 26 spaces: the 40 of the field.
  const std::string kDefault = "ATE0Q0M1X4V1L1" + std::string(26, ' ');
  ConfigProgram program;
  // Alt-D, sent as ESC and d. The literal is split because d is a hex digit and would be taken
  // into the escape before it.
  type(pick("M", 5) + Keys{"\x1b"
                           "d",
                           kEsc});
  config_program_start(program);
  config_program_pass(program);
  EXPECT_EQ(std::string(program.init_buffer.data()), kDefault);
  EXPECT_EQ(config_text(program.record.init_string), "ATZ" + std::string(37, ' ')) << "Esc leaves the record";

  type(pick("M", 5) + Keys{"X",
                           "\x1b"
                           "d",
                           kEnter});
  config_program_pass(program);
  EXPECT_EQ(config_text(program.record.init_string), kDefault) << "Alt-D replaces the whole field";
  type(kSaveAndQuit);
  while (!program.quit) config_program_pass(program);
  const Bytes saved = read_bytes("tvconfig.dat");
  // From byte 60: 40 characters, the NUL at 100 and at 101 the file's last byte, which the program
  // must carry through.
  EXPECT_EQ(std::string(saved.begin() + 60, saved.end()), kDefault + '\0' + static_cast<char>(0xA5));
}

TEST_F(ConfigProgramTest, ColourChoicesGoToTheThemeAtOnce) {
  ConfigProgram program;
  // Three trips from the bar, one for each pass below. There is no quit key: the theme must change
  // before anything is saved.
  type(pick("C", 6) + then_pick(13) + pick("C", 7) + then_pick(10) + pick("C", 1) + then_pick(2));
  config_program_start(program);
  for (int pass = 0; pass < 3; ++pass) config_program_pass(program);
  EXPECT_EQ(theme_current().hot_letter_color, 12);
  EXPECT_EQ(theme_current().highlight_text_color, 9);
  EXPECT_EQ(theme_current().menu_background, 1);
  EXPECT_EQ(program.record.hot_letter_color, 12);
  EXPECT_EQ(program.record.highlight_text_color, 9);
  EXPECT_EQ(program.bar_choice, 2);
}

TEST_F(ConfigProgramTest, TheIntroductionBoxShowsEachChoice) {
  // Double lines and no shadow are stored; then no lines, shadow on, a red border.
  write_bytes("tvconfig.dat", encoded(saved_config_record()));
  // No keys: the look comes at the first wait, with the stored settings on the screen.
  run_and_look({}, [] {
    EXPECT_EQ(headless_char(6, 8), 0xC9) << "double-line corner";
    EXPECT_EQ(headless_char(22, 10), kShade) << "no shadow";
    // An attribute holds the background in its high four bits and the foreground in the low ones:
    // 0x1E is 14 on 1.
    EXPECT_EQ(headless_attr(22, 10), 0x1E);
  });
  // Each choice leads back to the bar, so the picks can follow one another. The run before did not
  // save, so this one starts from the same file.
  run_and_look(pick("L", 3) + pick("S", 2) + pick("C", 2) + then_pick(5), [] {
    EXPECT_EQ(headless_char(6, 8), ' ') << "no lines: blank border cells";
    EXPECT_EQ(headless_char(21, 40), ' ');
    EXPECT_EQ(headless_attr(6, 8), 0x34) << "red border on the cyan menu background";
    EXPECT_EQ(headless_attr(22, 10), 0x08) << "the shadow";
    EXPECT_EQ(headless_char(22, 10), kShade);
  });
}

TEST_F(ConfigProgramTest, ScreenBackgroundRebuildsTheWholeScreen) {
  // No file is stored, so the other colours are the defaults. Choice 5 is colour 4, and 0x47 below
  // is foreground 7 on it.
  run_and_look(pick("C", 10) + then_pick(5), [] {  // Red, where the screen was blue
    for (int row : {3, 4, 5, 23, 24})
      for (int column = 1; column <= 80; ++column)
        ASSERT_EQ(headless_char(row, column), kShade) << row << "," << column;
    // Nothing of the old screen is put back: every shade cell is the new background or a shadow.
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        if (headless_char(row, column) != kShade) continue;
        ASSERT_TRUE(headless_attr(row, column) == 0x47 || headless_attr(row, column) == 0x08) << row << "," << column;
      }
    }
    EXPECT_EQ(headless_row(25).substr(0, 32),
              "Telvanto configuration program." + std::string(1, static_cast<char>(kShade)));
    EXPECT_EQ(headless_attr(25, 1), 0x47);
    // The highlight background marks the chosen entry; column 3, checked next, belongs to an entry
    // that is not chosen and keeps the menu background.
    EXPECT_EQ(headless_attr(1, 10), text_attribute(kInitialTheme.hot_letter_color, kInitialTheme.highlight_background))
        << "the bar still on Colors";
    EXPECT_EQ(headless_attr(1, 3), text_attribute(kInitialTheme.hot_letter_color, kInitialTheme.menu_background));
  });
}

TEST_F(ConfigProgramTest, ScreenForegroundAppliesTheWholeRecord) {
  ConfigProgram program;
  type(pick("C", 8) + then_pick(11));
  // The start comes before the change to the record, or loading would overwrite it.
  config_program_start(program);
  program.record.border_color = 13;  // a change the screen rebuild must apply too
  config_program_pass(program);
  EXPECT_TRUE(program.fresh_screen);
  EXPECT_EQ(theme_current().border_color, 13);
  EXPECT_EQ(get_text_color(), 10);
  EXPECT_EQ(headless_attr(24, 1), text_attribute(10, config_defaults().screen_background));
}

TEST_F(ConfigProgramTest, CancelledMenusChangeNothing) {
  // Esc in a pull-down, in the list behind it and, last, on the bar itself.
  const std::vector<Keys> cancels = {
      {"L", kEnter, kEsc},       {"C", kEnter, kEsc}, pick("C", 3) + Keys{kEsc}, pick("C", 10) + Keys{kEsc},
      {"S", kEnter, kEsc},       {"M", kEnter, kEsc}, pick("M", 1) + Keys{kEsc}, pick("M", 2) + Keys{kEsc},
      pick("M", 3) + Keys{kEsc}, {"C", kEsc},
  };
  const Bytes stored = encoded(saved_config_record());
  for (const Keys& keys : cancels) {
    SCOPED_TRACE(keys[0] + " " + std::to_string(keys.size()) + " keys");
    write_bytes("tvconfig.dat", stored);
    theme_reset();
    ConfigProgram program;
    // These keys do not end the program, so the passes below go on until the queue is empty.
    type(keys);
    config_program_start(program);
    // A copy, since a reference to the live theme would show the later state on both sides.
    const Theme before = theme_current();
    while (headless_pending_steps() > 0) config_program_pass(program);
    EXPECT_TRUE(program.record == saved_config_record());
    const Theme& after = theme_current();
    EXPECT_EQ(after.title_color, before.title_color);
    EXPECT_EQ(after.outline_style, before.outline_style);
    EXPECT_EQ(after.shadow_on, before.shadow_on);
    EXPECT_EQ(after.menu_background, before.menu_background);
  }
}

TEST_F(ConfigProgramTest, StartUpShowsEveryStoredSettingInEitherMode) {
  for (const bool colour : {true, false}) {
    SCOPED_TRACE(colour ? "colour" : "black and white");
    // Installed afresh for each mode; the attributes expected below are the same in both.
    headless_install({.colour = colour});
    theme_reset();
    write_bytes("tvconfig.dat", encoded(saved_config_record()));
    ConfigProgram program;
    config_program_start(program);
    EXPECT_TRUE(program.record == saved_config_record());
    expect_theme_of_saved_config_record();
    EXPECT_EQ(headless_char(12, 40), kShade);
    EXPECT_EQ(headless_attr(12, 40), 0x1E) << "screen foreground on screen background";
    EXPECT_EQ(headless_row(25).substr(0, 31), "Telvanto configuration program.");
    EXPECT_EQ(std::string(program.prefix_buffer.data()), "9," + std::string(18, ' '));
    EXPECT_EQ(std::string(program.init_buffer.data()), "ATZ" + std::string(37, ' '));
  }
}

TEST_F(ConfigProgramTest, WithoutAFileTheScreenShowsTheDialersDefaults) {
  ConfigProgram program;
  config_program_start(program);
  EXPECT_TRUE(program.record == config_defaults());
  EXPECT_EQ(theme_current().border_color, kInitialTheme.border_color);
  EXPECT_EQ(theme_current().menu_background, kInitialTheme.menu_background);
  EXPECT_EQ(headless_char(1, 1), kShade) << "the message is drawn over";
  EXPECT_EQ(headless_attr(12, 40),
            text_attribute(config_defaults().screen_foreground, config_defaults().screen_background));
  EXPECT_EQ(std::string(program.prefix_buffer.data()), std::string(20, ' '));
  EXPECT_EQ(std::string(program.init_buffer.data()), "ATE0Q0M1X4V1L1" + std::string(26, ' '));
}

TEST_F(ConfigProgramTest, QuitWithoutSavingLeavesTheFileAsItWas) {
  const Keys changes = pick("L", 3) + pick("C", 10) + then_pick(5) + pick("M", 2) + then_pick(5);
  EXPECT_EQ(run(changes + kQuitWithoutSaving), 0);
  EXPECT_FALSE(fs::exists("tvconfig.dat")) << "absent stays absent";
  // An empty folder also rules out a temporary file left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 0);

  const Bytes odd = {1, 2, 3};  // even a file the program cannot make sense of
  write_bytes("tvconfig.dat", odd);
  EXPECT_EQ(run(changes + kQuitWithoutSaving), 0);
  EXPECT_EQ(read_bytes("tvconfig.dat"), odd);
}

TEST_F(ConfigProgramTest, SavingAgainGivesTheSameFile) {
  const Bytes stored = encoded(saved_config_record());
  write_bytes("tvconfig.dat", stored);
  // Loading and saving must be exact inverses: any byte the record did not keep would differ here.
  run(kSaveAndQuit);
  EXPECT_EQ(read_bytes("tvconfig.dat"), stored) << "reserved byte included";
  run(kSaveAndQuit);
  EXPECT_EQ(read_bytes("tvconfig.dat"), stored);

  // Now without a file: the first save writes the defaults with one change, and the second must
  // read back the same.
  fs::remove("tvconfig.dat");
  run(pick("C", 3) + then_pick(5) + kSaveAndQuit);
  const Bytes first = read_bytes("tvconfig.dat");
  ASSERT_EQ(first.size(), 102u);
  run(kSaveAndQuit);
  EXPECT_EQ(read_bytes("tvconfig.dat"), first) << "a new record saves the same way twice";
}

TEST_F(ConfigProgramTest, AFailedSaveGivesTheTerminalBackAndSaysSo) {
  const Bytes stored = encoded(saved_config_record());
  write_bytes("tvconfig.dat", stored);
  // The block runs in a child process, so its file size limit and its exit leave the test alone.
  // The limit of 50 is below the 102 bytes of a save; the atexit handler copies the headless
  // output to stderr, where the pattern looks for it.
  EXPECT_EXIT(
      {
        const FileSizeLimit full_disk(50);  // the new file cannot be written whole
        std::atexit([] { std::fputs(headless_stdout().c_str(), stderr); });
        type(pick("L", 3) + kSaveAndQuit);
        config_program_run();
      },
      ::testing::ExitedWithCode(1), "^FILE ERROR$");
  // The child worked in the same folder: the failed save must leave the old file whole.
  EXPECT_EQ(read_bytes("tvconfig.dat"), stored);
}

}  // namespace
