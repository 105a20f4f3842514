// The digits and the name of a directory line, the modem start and a dial with its box and
// hang-up, against a pseudo-terminal playing the modem.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <string>
#include <vector>

#include "dialer/redialing_dial.h"
#include "directory/line_name_and_digits.h"
#include "modem/com_port.h"
#include "modem/dialing.h"
#include "platform/headless/headless.h"
#include "platform/serial/serial_device.h"
#include "tests/support/fake_modem.h"
#include "tui/input.h"
#include "tui/screen.h"

namespace {

std::string line80(std::string text) {
  text.resize(80, ' ');
  return text;
}

std::string digits_of(const std::string& line) {
  DialDigits digits{};
  const int count = extract_digits(line, digits);
  EXPECT_EQ(count, static_cast<int>(std::string(digits.data()).size()));
  return digits.data();
}

std::string name_of(const std::string& line) {
  CallName name{};
  extract_name(line, name);
  return name.data();
}

const std::string kDoe = line80("Doe, Jane            (555) 010-4477");

// A dial of the line's digits behind the dialing box, one try, with a modem that answers
// nothing.
void dial_line(const ModemSettings& settings, const std::string& line) {
  const DialAnswers silent{[] { return std::string(); }, [] {}, [] { return false; }};
  dial_redialing(settings, digits_of(line), "", RedialSettings{.delay_seconds = 10, .tries = 1}, silent);
}

TEST(ExtractDigits, EveryDigitOfTheLineInOrder) {
  struct Case {
    std::string line, digits;
  };
  for (const Case& c :
       {Case{kDoe, "5550104477"}, Case{line80("Doe 555.010.4477"), "5550104477"},
        Case{line80("Doe 555-010-4477"), "5550104477"}, Case{line80("Shop, 12 Elm St      555 0104"), "125550104"},
        Case{line80("No number here"), ""}, Case{line80(std::string("Cut \0 555-0104", 14)), ""},
        Case{line80("Abroad 00 44 20 7946 0018 ext 1234567 pin 98765"), "00442079460018123456798765"},
        Case{std::string(80, '7'), std::string(80, '7')}})
    EXPECT_EQ(digits_of(c.line), c.digits) << c.line;
}

TEST(ExtractDigits, NeverWritesPastTheBuffer) {
  std::array<char, 6> small{};
  small.fill('x');
  EXPECT_EQ(extract_digits(kDoe, small), 5);
  EXPECT_EQ(std::string(small.data()), "55501");
}

TEST(ExtractName, FirstThirtyNineColumnsWithoutDigits) {
  const std::string name = name_of(kDoe);
  EXPECT_EQ(name, "Doe, Jane            () -    ");
  EXPECT_EQ(name.size(), 29u);
  EXPECT_EQ(name_of(line80("")), std::string(39, ' '));
  EXPECT_EQ(name_of(line80("Flat 4B, Mill Lane 12")), line80("Flat B, Mill Lane ").substr(0, 36));
}

class DialingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_install();
    input_reset();
    ASSERT_EQ(set_video_mode(3), 25);
    serial_device_override_path(0, modem.path());
  }
  void TearDown() override { com_close(0); }
  FakeModem modem;
  ModemSettings settings{0, 2400, "ATDT", "                    ", "ATZ"};
};

TEST_F(DialingTest, StartSendsTheInitStringAndACarriageReturnAtTheBaudRate) {
  settings.init_string = "AT&F|ATE0 ";
  modem_init(settings);
  EXPECT_EQ(modem.received(), "AT&F\rATE0 \r");
  const termios line = modem.line();
  EXPECT_EQ(cfgetospeed(&line), B2400);

  com_close(0);
  settings.init_string = "";
  settings.baud_rate = 0;  // an empty record: the line stays as it was, the init still goes
  modem_init(settings);
  EXPECT_EQ(modem.received(), "AT&F\rATE0 \r\r");
}

TEST_F(DialingTest, DialSendsTheExampleBytesBehindTheBoxAndHangsUpOnAKey) {
  modem_init(settings);
  modem.received();
  std::string at_wait, top_border;
  headless_then([&] {
    at_wait = modem.received();
    top_border = headless_row(10);
  });
  headless_type("x");
  dial_line(settings, kDoe);
  const std::string dial = "ATZ\rATDT" + std::string(20, ' ') + "5550104477\r";
  EXPECT_EQ(at_wait, dial) << "all sent before the wait, nothing after";
  EXPECT_NE(top_border.find("< Dialing ......>"), std::string::npos) << top_border;
  EXPECT_EQ(modem.received(), dial + "ATH0\r");
  EXPECT_EQ(headless_row(10).find("Dialing"), std::string::npos) << "the box is closed";
}

TEST_F(DialingTest, PrefixEscapesAndEmptyStrings) {
  modem_init(settings);
  headless_type("x");
  settings.dial_prefix = "9~|";
  const std::uint64_t before = headless_now_ms();
  dial_line(settings, line80("Doe 555-0104"));
  EXPECT_GE(headless_now_ms() - before, 950u) << "a second's pause for the '~'";
  settings.dial_command = "";
  settings.dial_prefix = "";
  headless_type("x");
  dial_line(settings, line80("No digits"));
  EXPECT_EQ(modem.received(), "ATZ\rATDT9\r5550104\rATH0\r\rATH0\r");
}

}  // namespace

namespace {

// The modem lines a pseudo-terminal lacks, recorded with the virtual time and with what the
// modem had received when each changed.
struct LineChange {
  int line;
  bool on;
  std::uint64_t at_ms;
  std::string received;
};
std::vector<LineChange> line_changes;
FakeModem* watched_modem = nullptr;

bool recording_modem_lines(int, int line, bool on) {
  line_changes.push_back({line, on, headless_now_ms(), watched_modem->received()});
  return true;
}

// Where the device has modem lines, the hang-up drops DTR for a second before "ATH0"; online
// (after CONNECT) it also sends "+++" between two seconds of silence. DTR is up again after.
TEST_F(DialingTest, HangUpDropsDtrForASecondAndEscapesWhenOnline) {
  for (const bool online : {false, true}) {
    SCOPED_TRACE(online ? "online" : "in command mode");
    line_changes.clear();
    watched_modem = &modem;
    serial_device_use_modem_lines(recording_modem_lines);
    modem_init(settings);
    const std::string before = modem.received();
    line_changes.clear();  // the open raises DTR and RTS
    const std::uint64_t start = headless_now_ms();
    hang_up(online);
    serial_device_use_modem_lines(nullptr);
    ASSERT_EQ(line_changes.size(), 2u);
    EXPECT_EQ(line_changes[0].line, TIOCM_DTR);
    EXPECT_FALSE(line_changes[0].on);
    EXPECT_EQ(line_changes[0].received, before) << "DTR drops first";
    EXPECT_EQ(line_changes[1].line, TIOCM_DTR);
    EXPECT_TRUE(line_changes[1].on);
    EXPECT_GE(line_changes[1].at_ms - line_changes[0].at_ms, 950u);
    EXPECT_EQ(line_changes[1].received, before) << "nothing is sent while DTR is down";
    EXPECT_EQ(modem.received(), before + (online ? "+++ATH0\r" : "ATH0\r"));
    EXPECT_GE(headless_now_ms() - start, online ? 2900u : 950u);
    com_close(0);
  }
}

// A pseudo-terminal has no DTR: no second is spent on it.
TEST_F(DialingTest, WithoutModemLinesTheHangUpIsAtOnce) {
  modem_init(settings);
  const std::uint64_t start = headless_now_ms();
  hang_up(false);
  EXPECT_LT(headless_now_ms() - start, 100u);
  EXPECT_TRUE(modem.received().ends_with("ATH0\r"));
}

}  // namespace
