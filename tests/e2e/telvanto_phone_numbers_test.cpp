// Phone numbers as people write them, on the real program: what the modem is sent for each
// kind of line from the US, from Germany and in the C locale, the menu of a line with two
// numbers and the log of the call, the program without its phone-number library, and
// imports of localized exports and vanity numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"
#include "tests/support/fake_modem.h"

namespace {

const std::string kPrefix(20, ' ');

// The dialer on the directory with COM1 at the fake modem; `region` for TELVANTO_REGION
// (none: the C locale the sessions run in decides, which gives no region).
PtyOptions dialer_on(const ScratchFolder& folder, const FakeModem& modem, const std::vector<std::string>& lines,
                         std::optional<std::string> region) {
  write_file(folder / "telvanto.dir", directory_text(lines));
  write_config(folder / "tvconfig.dat", TestConfig{});
  PtyOptions options = telvanto_options(folder);
  options.env.emplace_back("TELVANTO_COM1", modem.path());
  if (region) options.env.emplace_back("TELVANTO_REGION", *region);
  return options;
}

// The first line names the entry, and with a home region also gives the number dialed.
Box dialing_box_showing(const std::string& first_line) {
  return {10, 23, {"< Dialing ......>", first_line, "Pickup Phone and Press any key", "to disconnect Modem", "< Wait for Ring.... >"}};
}

// What the modem got from the dial on: the init string before it left out.
std::string from_the_dial_on(const std::string& received) {
  const std::size_t dial = received.find("ATDT");
  return dial == std::string::npos ? received : received.substr(dial);
}

TEST(PhoneNumbers, TheModemGetsTheNumberAsDialedFromTheRegion) {
  struct Case {
    std::string line;
    std::optional<std::string> region;
    std::string dialed;
    std::string box_line;  // the dialing box's first line
  };
  const Case cases[] = {
      {"Kraus, Karl          +49 30 1234567", "US", "01149301234567", "Kraus, Karl  01149301234567"},
      {"Kraus, Karl          +49 30 1234567", "DE", "0301234567", "Kraus, Karl  0301234567"},
      {"Kraus, Karl          +49 30 1234567", std::nullopt, "49301234567", "Kraus, Karl"},
      {"Doe, Jane            +1 617 555 0100", "DE", "0016175550100", "Doe, Jane  0016175550100"},
      {"Doe, Jane            (617) 555-0100 ext. 12", "US", "6175550100,,12", "Doe, Jane  6175550100,,12"},
      {"Corrigan Plumbing    (412) 555-0139   24 h", "US", "4125550139", "Corrigan Plumbing  4125550139"},
      {"Corrigan Plumbing    (412) 555-0139   24 h", std::nullopt, "412555013924", "Corrigan Plumbing"},
      {"Empfang              204", "DE", "204", "Empfang  204"},
      {"Fernwood Veterinary Hospital  +49 30 1234567", "US", "01149301234567", "Fernwood Veter  01149301234567"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + " from " + c.region.value_or("the C locale"));
    ScratchFolder folder;
    FakeModem modem;
    TerminalSession s(dialer_on(folder, modem, {c.line}, c.region));
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    s.send(key::kEnter);
    ASSERT_TRUE(modem.wait_for("ATDT" + kPrefix + c.dialed + "\r")) << modem.received();
    // The box names the entry; with a region it shows what is dialed too, in the box's width.
    ASSERT_TRUE(wait_for_box(s, dialing_box_showing(c.box_line))) << s.screen_dump();
    s.send("x");
    ASSERT_TRUE(modem.wait_for("ATH0\r"));
    EXPECT_EQ(from_the_dial_on(modem.received()), "ATDT" + kPrefix + c.dialed + "\rATH0\r");
    EXPECT_TRUE(s.wait_for_text_gone("< Dialing ......>"));
    EXPECT_TRUE(quit_through_exit_menu(s));
  }
}

TEST(PhoneNumbers, ALineWithTwoNumbersAsksWhichAndTheLogHasTheOneDialed) {
  ScratchFolder folder;
  FakeModem modem;
  TerminalSession s(dialer_on(folder, modem, {"Ashford Vets   (503) 555-0188   after hours (503) 555-0189"}, "US"));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  s.send(key::kEnter);
  const Box menu = {10, 28, {"< Which Number? >", "Ashford Vets  (503) 555-0188", "after hours  (503) 555-0189", "< Choose One >"}};
  ASSERT_TRUE(wait_for_box(s, menu)) << s.screen_dump();
  EXPECT_EQ(modem.received().find("ATD"), std::string::npos) << "nothing dialed before the choice";
  s.send(key::kDown);
  s.send(key::kEnter);
  ASSERT_TRUE(modem.wait_for("ATDT" + kPrefix + "5035550189\r")) << modem.received();
  ASSERT_TRUE(wait_for_box(s, dialing_box_showing("Ashford Vets  5035550189"))) << s.screen_dump();
  s.send("x");
  ASSERT_TRUE(modem.wait_for("ATH0\r"));
  ASSERT_TRUE(s.wait_for_text_gone("< Dialing ......>"));

  s.send(key::kF5);
  ASSERT_TRUE(s.wait_for_text("The time is now")) << s.screen_dump();
  EXPECT_TRUE(s.wait_for_text("5035550189")) << s.screen_dump();
  s.send("x");
  ASSERT_TRUE(s.wait_for([&] { return read_file(folder / "telvanto.log").find("Time elapsed") != std::string::npos; }));
  s.send("y");
  ASSERT_TRUE(s.wait_for_text_gone("<Time Log>")) << s.screen_dump();
  EXPECT_NE(read_file(folder / "telvanto.log").find("\n5035550189 \n"), std::string::npos) << read_file(folder / "telvanto.log");

  // Esc leaves the menu and nothing is dialed.
  const std::size_t sent = modem.received().size();
  s.send(key::kEnter);
  ASSERT_TRUE(wait_for_box(s, menu)) << s.screen_dump();
  s.send(key::kEsc);
  ASSERT_TRUE(s.wait_for_text_gone("< Which Number? >")) << s.screen_dump();
  EXPECT_EQ(modem.received().size(), sent);
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// A copy of the program in a folder of its own has no phone-number library beside it.
TEST(PhoneNumbers, WithoutItsLibraryTheProgramDialsEveryDigit) {
  ScratchFolder folder;
  FakeModem modem;
  std::filesystem::create_directory(folder / "bin");
  std::filesystem::copy_file(TELVANTO_BINARY, folder / "bin" / "telvanto");
  PtyOptions options = dialer_on(folder, modem, {"Kraus, Karl          +49 30 1234567"}, "US");
  options.argv[0] = (folder / "bin" / "telvanto").string();
  TerminalSession s(std::move(options));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(modem.wait_for("ATDT" + kPrefix + "49301234567\r")) << modem.received();
  s.send("x");
  ASSERT_TRUE(modem.wait_for("ATH0\r"));
  EXPECT_TRUE(s.wait_for_text_gone("< Dialing ......>"));
  EXPECT_TRUE(quit_through_exit_menu(s));
}

}  // namespace
