// The modem's answers: which lines are answers, and the latest one at the right end of
// the title bar while the dialing box is open.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "dialer/calls.h"
#include "dialer/dialer_settings.h"
#include "directory/directory_place.h"
#include "modem/com_port.h"
#include "modem/modem_answer.h"
#include "platform/headless/headless.h"
#include "platform/serial/serial_device.h"
#include "tests/support/fake_modem.h"
#include "tui/input.h"
#include "tui/screen.h"

namespace {

// Verbose answers in any case, the other spellings some modems use, and the numeric codes of
// a modem set to V0, each as its words in capitals.
TEST(ModemAnswer, WhichLinesAreAnswersAndTheirWords) {
  const std::pair<const char*, const char*> answers[] = {
      {"OK", "OK"},
      {"CONNECT 2400/ARQ", "CONNECT 2400/ARQ"},
      {"NO CARRIER", "NO CARRIER"},
      {" OK ", "OK"},
      {"NO DIAL TONE", "NO DIAL TONE"},
      {"DELAYED", "DELAYED"},
      {"BLACKLISTED", "BLACKLISTED"},
      {"VOICE", "VOICE"},
      {"ok", "OK"},
      {"no carrier", "NO CARRIER"},
      {"Connect 9600", "CONNECT 9600"},
      {"0", "OK"},
      {"1", "CONNECT"},
      {"2", "RING"},
      {"3", "NO CARRIER"},
      {"4", "ERROR"},
      {"6", "NO DIALTONE"},
      {"7", "BUSY"},
      {"8", "NO ANSWER"},
      {"CONNECT 2400/\x1b]0;X\x07\xE2\x80\xAE\x9B", "CONNECT 2400/?]0;X???"},  // the line's rest, cleaned
  };
  for (const auto& [line, words] : answers) EXPECT_EQ(modem_answer_words(line), words) << line;
  for (const char* line : {"", "ATDT5550104477", "OKAY", "BUSYBOX", "NO", "9", "07", "CARRIER"})
    EXPECT_FALSE(is_modem_answer(line)) << line;
}

// Each command of an init string is owed an answer; an empty line (a blank-padded field's
// end, or nothing at all) gets none from a Hayes modem.
TEST(ModemAnswer, CommandsOwedAnAnswer) {
  const std::pair<std::string, int> strings[] = {
      {"ATZ" + std::string(37, ' '), 1},  {"ATZ|ATX3", 2},  {std::string(40, ' '), 0},         {"", 0},
      {"ATZ|" + std::string(36, ' '), 1}, {"ATZ||ATE0", 2}, {std::string("ATZ\0|ATX3", 9), 1},
  };
  for (const auto& [text, commands] : strings) EXPECT_EQ(modem_commands_in(text), commands) << '"' << text << '"';
}

class ModemAnswerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_install();
    input_reset();
    set_directory_file_path(kDirectoryFileName);  // the title bar names no other file
    ASSERT_EQ(set_video_mode(3), 25);
    serial_device_override_path(0, modem.path());
    ASSERT_EQ(com_open(0), 0);
  }
  void TearDown() override { com_close(0); }
  void receive(std::string_view bytes) {
    for (const char c : bytes) com_receive_handler(static_cast<std::uint8_t>(c));
  }
  FakeModem modem;
};

TEST_F(ModemAnswerTest, LatestCompleteAnswerLineOfTheBuffer) {
  AnswerReader reader;
  receive("ATDT555\r\r\nNO DIAL");
  EXPECT_EQ(take_modem_answer(reader), "") << "an echo is no answer, a half line not yet one";
  receive("TONE\r\n");
  EXPECT_EQ(take_modem_answer(reader), "NO DIALTONE");
  receive("\r\nRING\r\n\r\nCONNECT 2400\r\n");
  EXPECT_EQ(take_modem_answer(reader), "CONNECT 2400");
  EXPECT_EQ(take_modem_answer(reader), "") << "the buffer was read empty";
  receive(std::string(300, 'x') + "\r\nBUSY\n");
  EXPECT_EQ(take_modem_answer(reader), "BUSY") << "a long line of noise is no answer and ends at its line end";
}

TEST_F(ModemAnswerTest, ShownOnTheTitleBarWhileTheBoxIsOpen) {
  ConfigRecord& config = dialer_config();
  config = config_defaults();
  config.com_port = 0;
  config.title_color = 14;
  config.menu_background = 1;
  receive("\r\nOK\r\n");  // the init string's answer, from before the dial
  std::string before_answer, with_answer;
  std::uint8_t attribute = 0;
  headless_then([&] {
    before_answer = headless_row(1);
    modem.answer("\r\nBUSY\r\n");
  });
  headless_then([] {});
  headless_then([&] {
    with_answer = headless_row(1);
    attribute = headless_char(1, 76) == 'B' ? headless_attr(1, 76) : 0;
  });
  headless_type("x");
  const std::string line = std::string("Doe, Jane  555-0104") + std::string(61, ' ');
  dial_directory_line(line);
  EXPECT_EQ(before_answer.substr(40), std::string(40, ' ')) << "the old OK is not shown";
  EXPECT_EQ(with_answer.substr(40), std::string(35, ' ') + "BUSY ");
  EXPECT_EQ(attribute, text_attribute(14, 1)) << "in the title bar's colours";
  EXPECT_EQ(headless_row(1).substr(40), std::string(40, ' ')) << "cleared when the box closed";
  EXPECT_NE(modem.received().find("ATH0\r"), std::string::npos) << modem.received();
  EXPECT_TRUE(serial_device_is_open(0)) << "answers read to the end leave the device open";
}

}  // namespace
