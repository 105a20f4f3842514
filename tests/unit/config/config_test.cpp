// The configuration record against a byte-exact file image, tvconfig.dat on disk, the
// video-mode choice, and the dialer's loader handing the record to the theme.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/look/video_and_theme.h"
#include "config/settings/config_file.h"
#include "config/settings/config_record.h"
#include "dialer/dialer_settings.h"
#include "platform/headless/headless.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/video.h"
#include "tests/unit/fixtures/config_fixture.h"
#include "tests/unit/fixtures/file_size_limit.h"
#include "tui/input.h"
#include "tui/menus.h"
#include "tui/screen.h"
#include "tui/theme.h"

namespace {

using namespace config_fixture;

// Holds a ConfigRecord against the 102 bytes that tvconfig.dat stores for it. kImage spells those
// bytes out and image_record() sets the same values field by field, so encoding and decoding are
// each checked against something neither of them produced. The ConfigRecordTest cases stay in
// memory; the ConfigFileTest cases go through a file in a scratch folder, and the later ones call
// load_config() and look at the dialer's record, the theme and the headless screen. The dialer's
// record and the theme outlive a test, so the fixture sets both back before the next one.
Bytes hex(std::string_view text) {
  Bytes bytes;
  for (std::size_t i = 0; i < text.size();) {
    // Blanks group the digits for the reader, but the two digits of one byte have to stand
    // together, since they are taken as a pair.
    if (text[i] == ' ' || text[i] == '\n') {
      ++i;
      continue;
    }
    // The pairs stand in file order, low byte first for numbers: 80 25 in kImage is 0x2580, which
    // is 9600.
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return bytes;
}

// Colours 1-7, menu background 0x04030201 and screen background -2 (byte order and sign),
// highlight background 6, double lines, no shadow, 9600 baud on COM2, pulse dialing,
// prefix "9,", init "ATZ", reserved 0xA5.
const Bytes kImage =
    hex("0100 0200 0300 0400 0500 0600 0700 01020304 06000000 FEFFFFFF 0200 0000 8025 0100"
        " 4154445000"
        " 392C 2020202020202020202020202020202020 20 00"
        " 41545A 20202020202020202020202020202020202020202020202020202020202020202020202020 00"
        " A5");

// Without tvconfig.dat the boxes look as the theme starts: the record's defaults are the
// settings' own constants, so nothing ties them to the theme but this.
TEST(ConfigDefaults, TheBoxesLookAsTheThemeStarts) {
  const ConfigRecord r = config_defaults();
  const Theme& t = kInitialTheme;
  EXPECT_EQ(r.border_color, t.border_color);
  EXPECT_EQ(r.title_color, t.title_color);
  EXPECT_EQ(r.text_color, t.text_color);
  EXPECT_EQ(r.prompt_color, t.prompt_color);
  EXPECT_EQ(r.highlight_text_color, t.highlight_text_color);
  EXPECT_EQ(r.hot_letter_color, t.hot_letter_color);
  EXPECT_EQ(r.menu_background, t.menu_background);
  EXPECT_EQ(r.highlight_background, t.highlight_background);
  EXPECT_EQ(r.outline_style, t.outline_style);
  EXPECT_EQ(r.shadow_on, t.shadow_on);
}

// The values of kImage set down a second time; a change to one has to be made in the other too.
// Each field is assigned here, so nothing depends on config_defaults().
ConfigRecord image_record() {
  ConfigRecord r{};
  r.border_color = 1;
  r.title_color = 2;
  r.text_color = 3;
  r.prompt_color = 4;
  r.highlight_text_color = 5;
  r.hot_letter_color = 6;
  r.screen_foreground = 7;
  r.menu_background = 0x04030201;
  r.highlight_background = 6;
  r.screen_background = -2;
  r.outline_style = 2;
  r.shadow_on = 0;
  r.baud_rate = 9600;
  r.com_port = 1;
  // Four letters and the zero fill all five bytes, which leaves no room for the blanks set_text()
  // would add.
  r.dial_command = {'A', 'T', 'D', 'P', '\0'};
  // Padded to the field's width: two characters, 18 blanks and the zero make 21 bytes.
  set_text(r.dial_prefix, "9,");
  set_text(r.init_string, "ATZ");
  r.reserved = 0xA5;
  return r;
}

TEST(ConfigRecordTest, EncodesAndDecodesTheImage) {
  // Seven 16-bit colours, three 32-bit backgrounds, four more 16-bit numbers, texts of 5, 21 and
  // 41 bytes and the reserved byte: 14 + 12 + 8 + 67 + 1 = 102.
  ASSERT_EQ(kImage.size(), kConfigFileSize);
  EXPECT_EQ(encoded(image_record()), kImage);
  // Decoding over the defaults shows a field that was skipped: it would still hold 2400 baud, for
  // example, instead of 9600.
  ConfigRecord decoded = config_defaults();
  config_decode(kImage, decoded);
  EXPECT_TRUE(decoded == image_record());
  EXPECT_EQ(decoded.reserved, 0xA5);
  EXPECT_EQ(config_text(decoded.dial_command), "ATDP");
  // config_text() ends at the zero byte and does not trim, so the 18 padding blanks come back with
  // the prefix.
  EXPECT_EQ(config_text(decoded.dial_prefix), "9,                  ");
}

TEST(ConfigRecordTest, AShortReadChangesOnlyWhatItHolds) {
  // 16 bytes: the seven 16-bit colours and half of menu_background.
  ConfigRecord decoded = config_defaults();
  config_decode(std::span(kImage).first(16), decoded);
  EXPECT_EQ(decoded.border_color, 1);
  EXPECT_EQ(decoded.screen_foreground, 7);
  // The default 7 is 07 00 00 00. Bytes 14 and 15 of the image put 01 02 over its first two, which
  // gives 01 02 00 00, or 0x0201.
  EXPECT_EQ(decoded.menu_background, 0x0201) << "low half from the file, high half kept (7 has zeros there)";
  EXPECT_EQ(decoded.highlight_background, 0);
  EXPECT_EQ(decoded.screen_background, 1);
  EXPECT_EQ(decoded.baud_rate, 2400);
  EXPECT_EQ(config_text(decoded.init_string), config_text(config_defaults().init_string));

  ConfigRecord untouched = image_record();
  // No bytes at all is valid input and leaves the whole record as it was.
  config_decode({}, untouched);
  EXPECT_TRUE(untouched == image_record());
}

TEST(ConfigRecordTest, ALongerInputGivesItsFirst102Bytes) {
  Bytes longer = kImage;
  longer.resize(300, 0xEE);
  ConfigRecord decoded = config_defaults();
  config_decode(longer, decoded);
  EXPECT_TRUE(decoded == image_record());
}

TEST(ConfigRecordTest, TextFieldsWithoutTheirZeroByteStopAtTheirWidth) {
  Bytes image = kImage;
  // Bytes 34 to 100 are the three text fields, 5 + 21 + 41 = 67 bytes, so their zeros are
  // overwritten too. Byte 101, the reserved one, lies just past the range and keeps 0xA5.
  std::fill(image.begin() + 34, image.begin() + 101, static_cast<std::uint8_t>('X'));
  ConfigRecord decoded = config_defaults();
  config_decode(image, decoded);
  EXPECT_EQ(config_text(decoded.dial_command), std::string(5, 'X'));
  EXPECT_EQ(config_text(decoded.dial_prefix), std::string(21, 'X'));
  EXPECT_EQ(config_text(decoded.init_string), std::string(41, 'X'));
  EXPECT_EQ(decoded.reserved, 0xA5);
  EXPECT_EQ(encoded(decoded), image) << "what was read is written back byte for byte";
}

TEST(ConfigRecordTest, DefaultsGiveAReadableDialer) {
  const ConfigRecord d = config_defaults();
  const Theme& t = kInitialTheme;
  EXPECT_EQ(d.border_color, t.border_color);
  EXPECT_EQ(d.title_color, t.title_color);
  EXPECT_EQ(d.text_color, t.text_color);
  EXPECT_EQ(d.prompt_color, t.prompt_color);
  EXPECT_EQ(d.highlight_text_color, 7);
  EXPECT_EQ(d.hot_letter_color, 15);
  EXPECT_EQ(d.menu_background, 7);
  EXPECT_EQ(d.highlight_background, 0);
  EXPECT_EQ(d.outline_style, 1);
  EXPECT_EQ(d.shadow_on, 1);
  EXPECT_EQ(d.screen_foreground, 7);
  EXPECT_EQ(d.screen_background, 1);
  EXPECT_EQ(d.baud_rate, 2400);
  EXPECT_EQ(d.com_port, 0);
  EXPECT_EQ(d.reserved, 0);
  const Bytes bytes = encoded(d);
  EXPECT_EQ(Bytes(bytes.begin() + 34, bytes.begin() + 39), Bytes({'A', 'T', 'D', 'T', 0}));
  // Adding the character '\0' makes the string 21 long; a "\0" literal would add nothing, as it
  // ends at its first zero.
  EXPECT_EQ(std::string(bytes.begin() + 39, bytes.begin() + 60), std::string(20, ' ') + '\0');
  EXPECT_EQ(std::string(bytes.begin() + 60, bytes.begin() + 101), "ATE0Q0M1X4V1L1" + std::string(26, ' ') + '\0');
}

// Also the dialer's record back at the defaults, as when it starts.
class ConfigFileTest : public ConfigFolderTest {
 protected:
  void SetUp() override {
    ConfigFolderTest::SetUp();
    // dialer_config() refers to one record shared by the whole process, so without this a test
    // would start with what an earlier one loaded.
    dialer_config() = config_defaults();
  }
};

TEST_F(ConfigFileTest, WriteThenReadGivesTheRecordBack) {
  const ConfigRecord saved = image_record();
  ASSERT_TRUE(write_config_file(saved));
  EXPECT_EQ(read_bytes("tvconfig.dat"), kImage);
  // The folder belongs to this test alone, so a count of one means tvconfig.dat and nothing beside
  // it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1) << "no temporary left";
  ConfigRecord read = config_defaults();
  ASSERT_TRUE(read_config_file(read));
  EXPECT_TRUE(read == saved);
  ASSERT_TRUE(write_config_file(read));
  EXPECT_EQ(read_bytes("tvconfig.dat"), kImage) << "saving again changes nothing, reserved byte included";
}

TEST_F(ConfigFileTest, AFailedWriteKeepsTheOldFile) {
  write_bytes("tvconfig.dat", kImage);
  {
    // A record takes 102 bytes, so a limit of 50 breaks the write off partway, as a full disk
    // would.
    const FileSizeLimit full_disk(50);  // the new file cannot be written whole
    ASSERT_TRUE(full_disk.ok());
    EXPECT_FALSE(write_config_file(config_defaults()));
  }
  EXPECT_EQ(read_bytes("tvconfig.dat"), kImage);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1) << "no temporary left";
  // This replaces all permission bits, leaving none for writing. Renaming over a file needs write
  // access to its folder only, so the refusal has to come from looking at the file itself.
  fs::permissions("tvconfig.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_FALSE(write_config_file(config_defaults())) << "a read-only file is not replaced";
  EXPECT_EQ(read_bytes("tvconfig.dat"), kImage);
}

// A save killed in mid-write leaves its temporary file, named after its process; the next
// save removes it once that process is gone.
TEST_F(ConfigFileTest, TheTemporaryOfAKilledSaveDoesNotSpoilTheNext) {
  const pid_t gone = ::fork();
  // _exit() ends the child without running exit handlers or destructors, which belong to the
  // parent's test run.
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  // Until it is waited for, an ended child still holds its process number and would pass for a
  // running one.
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  write_bytes("tvconfig.dat", kImage);
  const std::string leftover = ".tvconfig.dat." + std::to_string(gone) + ".a1B2c3";
  // Longer than a record and of another value, so the leftover's bytes would show if they got into
  // the new file.
  write_bytes(leftover, Bytes(300, 0x55));
  ASSERT_TRUE(write_config_file(config_defaults()));
  const auto defaults = config_encode(config_defaults());
  EXPECT_EQ(read_bytes("tvconfig.dat"), Bytes(defaults.begin(), defaults.end()));
  EXPECT_FALSE(fs::exists(leftover));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1) << "no temporary left";
}

// A file that is not exactly one record long is read as no file: the record keeps every
// value it had, none taken from the bytes there are.
TEST_F(ConfigFileTest, ReadingOddFiles) {
  ConfigRecord record = image_record();
  EXPECT_FALSE(read_config_file(record));
  EXPECT_TRUE(record == image_record());

  Bytes longer = kImage;
  longer.resize(4096, 0x41);
  // Empty, cut inside the numbers, one byte short, and too long. The long one starts with a
  // perfect image and is still refused: config_decode() accepts other lengths, read_config_file()
  // does not.
  for (const Bytes& wrong :
       {Bytes{}, Bytes(kImage.begin(), kImage.begin() + 30), Bytes(kImage.begin(), kImage.end() - 1), longer}) {
    SCOPED_TRACE(wrong.size());
    write_bytes("tvconfig.dat", wrong);
    // Set anew in each round, so a value taken from one wrong file cannot carry over into the next
    // check.
    record = config_defaults();
    EXPECT_FALSE(read_config_file(record));
    EXPECT_TRUE(record == config_defaults());
  }

  write_bytes("tvconfig.dat", kImage);
  ASSERT_TRUE(read_config_file(record));
  EXPECT_TRUE(record == image_record());
}

TEST_F(ConfigFileTest, LoadInColourModeSetsTheWholeTheme) {
  write_bytes("tvconfig.dat", encoded(saved_config_record()));
  load_config();
  EXPECT_TRUE(config_colour_mode());
  EXPECT_EQ(video_bios_mode(), 3);
  EXPECT_TRUE(dialer_config() == saved_config_record());
  expect_theme_of_saved_config_record();
  // A load that succeeds writes nothing on the screen.
  EXPECT_EQ(headless_row(1), std::string(80, ' '));
}

TEST_F(ConfigFileTest, LoadInBlackAndWhiteKeepsTheInitialColours) {
  // Takes the place of the colour terminal that SetUp() installed, and has to come before
  // load_config(), which picks the video mode.
  headless_install({.colour = false});
  write_bytes("tvconfig.dat", encoded(saved_config_record()));
  load_config();
  EXPECT_FALSE(config_colour_mode());
  EXPECT_EQ(video_bios_mode(), 2);
  EXPECT_TRUE(dialer_config() == saved_config_record()) << "the dialer's own screen still uses the stored colours";
  const Theme& t = theme_current();
  EXPECT_EQ(t.border_color, kInitialTheme.border_color);
  EXPECT_EQ(t.title_color, kInitialTheme.title_color);
  EXPECT_EQ(t.text_color, kInitialTheme.text_color);
  EXPECT_EQ(t.prompt_color, kInitialTheme.prompt_color);
  EXPECT_EQ(t.highlight_text_color, kInitialTheme.highlight_text_color);
  EXPECT_EQ(t.hot_letter_color, kInitialTheme.hot_letter_color);
  EXPECT_EQ(t.menu_background, kInitialTheme.menu_background);
  EXPECT_EQ(t.highlight_background, kInitialTheme.highlight_background);
  // Outline and shadow are no colours and still come from the file: 2 and 0, where the initial
  // theme has 1 and 1.
  EXPECT_EQ(t.outline_style, 2);
  EXPECT_EQ(t.shadow_on, 0);
}

TEST_F(ConfigFileTest, AMissingFileIsReportedOnTheScreenAndChangesNothing) {
  write_bytes("tvconfig.dat", encoded(saved_config_record()));
  load_config();
  fs::remove("tvconfig.dat");
  // A value found neither in the file (0xA5) nor in the defaults (0), so either a reread or a
  // reset would show.
  dialer_config().reserved = 0x77;
  load_config();  // as after the configuration program ended without saving
  // The message has 29 characters; with 51 blanks that is the full row of 80, and the cursor stops
  // at column 30.
  EXPECT_EQ(headless_row(1), "can't find configuration file" + std::string(51, ' '));
  EXPECT_EQ(get_text_position().column, 30) << "no line end";
  EXPECT_EQ(dialer_config().reserved, 0x77);
  EXPECT_EQ(dialer_config().baud_rate, 1200);
  EXPECT_EQ(theme_current().border_color, 1);
  EXPECT_EQ(theme_current().outline_style, 2);
  clear_screen(0);
  EXPECT_EQ(headless_row(1), std::string(80, ' '));
}

TEST_F(ConfigFileTest, NumbersOutOfRangeStillDraw) {
  ConfigRecord wild = saved_config_record();
  wild.border_color = 0x7FFF;
  wild.title_color = -1;
  wild.text_color = -32768;
  wild.hot_letter_color = 999;
  wild.menu_background = 0x7FFFFFFF;
  wild.highlight_background = -123456;
  wild.outline_style = -5;
  wild.shadow_on = 300;
  write_bytes("tvconfig.dat", encoded(wild));
  load_config();
  const char* list[] = {"< Title >", "Choice", "< Prompt >", nullptr};
  // 13 is the Enter key, which takes the choice the menu opens on. The entries in angle brackets
  // are title and prompt, so "Choice" is number 1.
  headless_then([] { keyboard_push({13, 0}); });
  std::int16_t choice = 0;
  RegionHandle region = popup_menu(5, 5, list, &choice);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(headless_char(5, 5), ' ') << "an unknown outline style draws no lines";
  // Border colour 0x7FFF and background 0x7FFFFFFF have all their low bits set, which fills the
  // attribute byte.
  EXPECT_EQ(headless_attr(5, 5), 0xFF);
  EXPECT_EQ(headless_attr(8, 10), 0x08) << "a nonzero shadow flag means a shadow";
  close_box(std::move(region));
}

TEST_F(ConfigFileTest, NoTextModeEndsTheProgramWithTheTwoLines) {
  // The statement runs in a child process, and the expected text is matched against that child's
  // stderr. The headless terminal keeps its output in memory, so an exit handler copies it there;
  // it is registered first because choose_video_mode() does not return.
  EXPECT_EXIT(
      {
        headless_install({.colour = false, .mono = false});
        std::atexit([] { std::fputs(headless_stdout().c_str(), stderr); });
        choose_video_mode();
      },
      ::testing::ExitedWithCode(0),
      "Telvanto cannot support your video configuration\nat this time. Please write author with your system "
      "specifics\n");
}

}  // namespace
