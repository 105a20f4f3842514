// Phone numbers as people write them, on the real program: what the modem is sent for each
// kind of line from the US, from Germany and in the C locale, the menu of a line with two
// numbers and the log of the call, the program without its phone-number library; callers
// reported in another form than the entry's; tel: links on the command line.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"
#include "tests/support/fake_modem.h"

namespace {

const std::string kPrefix(20, ' ');

using namespace std::chrono_literals;

// The dialer on the directory with COM1 at the fake modem; `region` for TELVANTO_REGION
// (none: the C locale the sessions run in decides, which gives no region); `args` after
// the program's name.
PtyOptions dialer_on(const ScratchFolder& folder, const FakeModem& modem, const std::vector<std::string>& lines,
                     std::optional<std::string> region, std::vector<std::string> args = {}) {
  write_file(folder / "telvanto.dir", directory_text(lines));
  TestConfig config;
  config.init_string = "ATE0V1";
  write_config(folder / "tvconfig.dat", config);
  PtyOptions options = telvanto_options(folder, std::move(args));
  options.env.emplace_back("TELVANTO_COM1", modem.path());
  if (region) options.env.emplace_back("TELVANTO_REGION", *region);
  return options;
}

// The session's locale and zone, in place of C.UTF-8 and UTC.
void set_locale_and_zone(PtyOptions& options, const std::string& locale, const std::string& zone) {
  options.env.emplace_back("LANG", locale);
  options.env.emplace_back("LC_ALL", locale);
  options.env.emplace_back("TZ", zone);
}

// The first line names the entry, and with a home region also gives the number dialed.
Box dialing_box_showing(const std::string& first_line) {
  return {10,
          23,
          {"< Dialing ......>", first_line, "Pickup Phone and Press any key", "to disconnect Modem",
           "< Wait for Ring.... >"}};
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
  const Box menu = {
      10, 28, {"< Which Number? >", "Ashford Vets  (503) 555-0188", "after hours  (503) 555-0189", "< Choose One >"}};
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
  EXPECT_NE(read_file(folder / "telvanto.log").find("\n5035550189 \n"), std::string::npos)
      << read_file(folder / "telvanto.log");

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

// What users type, in their locales: each line as the modem gets it, the menu
// where the line holds two numbers (its choices as shown, the second one taken).
TEST(PhoneNumbers, LinesOfEveryHabitDialWhatTheyMean) {
  struct Case {
    std::string line, locale, zone;
    std::vector<std::string> menu;  // the choices; empty: no menu
    std::string dialed, shown;      // the dialing box's first line: the name, and the number where it is worked out
  };
  const Case cases[] = {
      // No region: one run dials all its digits, several are a choice each.
      {"Ashford Vet (work)   (503) 555-0188 after hours 24/7, ask",
       "C.UTF-8",
       "UTC",
       {"Ashford Vet (work)  (503) 555-0188", "after hours  24/7"},
       "247",
       "Ashford Vet (work)"},
      {"Doe, Jane            (555) 010-4477", "POSIX", "UTC", {}, "5550104477", "Doe, Jane"},
      // The zone's country is the region where the locale has none.
      {"Kraus, Karl          +49 30 1234567", "C.UTF-8", "Europe/Berlin", {}, "0301234567", "Kraus, Karl  0301234567"},
      {"Doe, Jane            +1 617 555 0100",
       "C.UTF-8",
       "America/New_York",
       {},
       "16175550100",
       "Doe, Jane  16175550100"},
      // A run is never cut in a foreign layout.
      {"Handy Anna           0171/1234567", "en_US.UTF-8", "UTC", {}, "01711234567", "Handy Anna  01711234567"},
      {"Handy Anna           0171 / 123 45 67", "en_US.UTF-8", "UTC", {}, "01711234567", "Handy Anna  01711234567"},
      {"Zwei Nummern: 030 111111 oder 0171 2222222",
       "en_US.UTF-8",
       "UTC",
       {"Zwei Nummern:  030 111111", "oder  0171 2222222"},
       "01712222222",
       "Zwei Nummern:  01712222222"},
      // Vanity numbers typed by the user, the box showing the digits.
      {"Flowers              1-800-FLOWERS", "en_US.UTF-8", "UTC", {}, "18003569377", "Flowers  18003569377"},
      {"Flowers              1 800 FLOWERS", "C.UTF-8", "UTC", {}, "18003569377", "Flowers  18003569377"},
      {"Blumen               0800 FLOWERS", "de_DE.UTF-8", "UTC", {}, "08003569377", "Blumen  08003569377"},
      // Extension words of the user's language.
      {"Firma                030/12 34 56 Durchwahl 12",
       "de_DE.UTF-8",
       "UTC",
       {},
       "030123456,,12",
       "Firma  030123456,,12"},
      {"Firma                030 1234567 App. 23", "de_DE.UTF-8", "UTC", {}, "0301234567,,23", "Firma  0301234567,,23"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + " in " + c.locale + ", " + c.zone);
    ScratchFolder folder;
    FakeModem modem;
    PtyOptions options = dialer_on(folder, modem, {c.line}, std::nullopt);
    set_locale_and_zone(options, c.locale, c.zone);
    TerminalSession s(std::move(options));
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    ASSERT_TRUE(modem.wait_for("ATE0V1"));
    s.send(key::kEnter);
    if (!c.menu.empty()) {
      std::vector<std::string> menu = {"< Which Number? >"};
      menu.insert(menu.end(), c.menu.begin(), c.menu.end());
      menu.push_back("< Choose One >");
      ASSERT_TRUE(wait_for_box(s, {10, 28, menu})) << s.screen_dump();
      EXPECT_EQ(modem.received().find("ATD"), std::string::npos) << "nothing dialed before the choice";
      s.send(key::kDown);
      s.send(key::kEnter);
    }
    ASSERT_TRUE(modem.wait_for("ATDT" + kPrefix + c.dialed + "\r")) << modem.received();
    ASSERT_TRUE(wait_for_box(s, dialing_box_showing(c.shown))) << s.screen_dump();
    s.send("x");
    ASSERT_TRUE(modem.wait_for("ATH0\r"));
    EXPECT_EQ(from_the_dial_on(modem.received()), "ATDT" + kPrefix + c.dialed + "\rATH0\r");
    EXPECT_TRUE(s.wait_for_text_gone("< Dialing ......>"));
    EXPECT_TRUE(quit_through_exit_menu(s));
  }
}

// Columns 60 to 79 of the title bar, where the caller shows.
bool title_end_shows(TerminalSession& s, const std::string& text) {
  return s.wait_for([&] { return s.text(1, 60, 20) == std::string(20 - text.size(), ' ') + text; });
}

// Callers reported in another form than the entry writes them: the entry's name on the title
// bar and the bar on it, or the number where no entry holds it; and the entry's Ctrl-R list.
TEST(PhoneNumbers, CallersAreFoundInAnyForm) {
  const std::vector<std::string> lines = {
      "Mueller, Juergen     030 1234567", "Doe, Jane            (617) 555-0100 ext. 12",
      "Vet                  (617) 555-0199   24 h", "Berner, Urs          +41 31 123 45 67",
      "Handy                0176 12345678"};
  struct Case {
    std::string reported, region;
    std::string shown;
    int entry;  // where the bar goes; -1: it stays on the first
  };
  const Case cases[] = {
      {"6175550100", "US", "Doe, Jane", 1},
      {"6175550199", "US", "Vet", 2},
      {"16175550199", "US", "Vet", 2},
      {"6175550199", "", "Vet", 2},
      {"67", "DE", "67", -1},
      {"67", "", "67", -1},
      {"0311234567", "CH", "Berner, Urs", 3},
      {"41311234567", "DE", "Berner, Urs", 3},
      {"+4917612345678", "DE", "Handy", 4},
      {"004917612345678", "DE", "Handy", 4},
      {"12345678", "DE", "12345678", -1},
      {"+49301234567", "DE", "Mueller, Juergen", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reported + " from " + c.region);
    ScratchFolder folder;
    FakeModem modem;
    TerminalSession s(dialer_on(folder, modem, lines, c.region));
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    ASSERT_TRUE(modem.wait_for("ATE0V1"));
    s.send(key::kDown);  // the bar away from the first entry: a caller puts it back
    modem.answer("\r\nRING\r\n\r\nNMBR = " + c.reported + "\r\n");
    ASSERT_TRUE(title_end_shows(s, c.shown)) << s.screen_dump() << modem.received();
    const int bar = c.entry < 0 ? 1 : c.entry;
    EXPECT_TRUE(s.wait_for([&] { return s.cell(screen_row(bar), 1).bg != s.cell(screen_row(bar == 0 ? 1 : 0), 1).bg; }))
        << s.screen_dump();
    modem.answer("\r\nRING\r\n");
    std::string logged;  // the report's digits
    for (const char d : c.reported)
      if (d >= '0' && d <= '9') logged += d;
    const auto logged_there = [&] {
      return read_file(folder / "telvanto.log").find(logged + " \n") != std::string::npos;
    };
    ASSERT_TRUE(s.wait_for(logged_there)) << read_file(folder / "telvanto.log");
    // Ctrl-R on the first entry: Mueller's list holds only his own calls.
    for (int up = 0; up < 5; ++up) s.send(key::kUp);
    s.send("\x12");
    ASSERT_TRUE(s.wait_for_text("< Mueller, Juergen >")) << s.screen_dump();
    if (c.entry == 0) EXPECT_TRUE(s.wait_for_text("1 call, ")) << s.screen_dump();
    else EXPECT_TRUE(s.wait_for_text("No calls in telvanto.log")) << s.screen_dump();
    s.send(key::kEsc);
    ASSERT_TRUE(s.wait_for_text_gone("< Mueller, Juergen >"));
    EXPECT_TRUE(quit_through_exit_menu(s));
  }
}

// A tel: or callto: link, or a number on its own, on the command line: the bar on the entry
// that holds it; else a menu to dial or add it, and nothing dialed before Enter.
TEST(PhoneNumbers, LinksOpenTheEntryOrOfferToDialOrAdd) {
  const std::vector<std::string> lines = {"Doe, Jane            (617) 555-0100", "Kraus, Karl          030 1234567",
                                          "Poe, Edgar           (555) 018-4900"};
  const Box menu = {
      10, 28, {"< Not In The Directory >", "Dial +1-617-555-0199", "Add it to the directory", "< Choose One >"}};
  for (const std::string link : {"tel:+49-30-1234567;ext=12", "callto:+49301234567", "callto://0049%2030%201234567",
                                 "030/1234567", "TEL:+49-30-1234567"}) {
    SCOPED_TRACE(link);
    ScratchFolder folder;
    FakeModem modem;
    TerminalSession s(dialer_on(folder, modem, lines, "DE", {link}));
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    EXPECT_TRUE(s.wait_for([&] { return s.cell(screen_row(1), 1).bg != s.cell(screen_row(0), 1).bg; }))
        << "the bar on Kraus\n"
        << s.screen_dump();
    EXPECT_FALSE(s.contains("< Not In The Directory >"));
    EXPECT_TRUE(quit_through_exit_menu(s));
    EXPECT_EQ(modem.received().find("ATD"), std::string::npos);
  }
  {  // Esc: nothing dialed, nothing added.
    ScratchFolder folder;
    FakeModem modem;
    TerminalSession s(dialer_on(folder, modem, lines, "DE", {"tel:+1-617-555-0199"}));
    ASSERT_TRUE(wait_for_box(s, menu)) << s.screen_dump();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(modem.received().find("ATD"), std::string::npos) << "nothing dialed before Enter";
    s.send(key::kEsc);
    ASSERT_TRUE(s.wait_for_text_gone("< Not In The Directory >")) << s.screen_dump();
    EXPECT_TRUE(quit_through_exit_menu(s)) << "nothing changed: no question to save";
    EXPECT_EQ(modem.received().find("ATD"), std::string::npos);
  }
  {  // Enter dials it, as from the region.
    ScratchFolder folder;
    FakeModem modem;
    TerminalSession s(dialer_on(folder, modem, lines, "DE", {"tel:+1-617-555-0199"}));
    ASSERT_TRUE(wait_for_box(s, menu)) << s.screen_dump();
    s.send(key::kEnter);
    ASSERT_TRUE(modem.wait_for("ATDT" + kPrefix + "0016175550199\r")) << modem.received();
    ASSERT_TRUE(wait_for_box(s, dialing_box_showing("0016175550199"))) << s.screen_dump();
    s.send("x");
    ASSERT_TRUE(modem.wait_for("ATH0\r"));
    EXPECT_TRUE(s.wait_for_text_gone("< Dialing ......>"));
    EXPECT_TRUE(quit_through_exit_menu(s));
  }
  {  // Add: the editor on a new entry with the number where an import puts it.
    ScratchFolder folder;
    FakeModem modem;
    TerminalSession s(dialer_on(folder, modem, lines, "DE", {"tel:+1-617-555-0199"}));
    ASSERT_TRUE(wait_for_box(s, menu)) << s.screen_dump();
    s.send(key::kDown);
    s.send(key::kEnter);
    ASSERT_TRUE(s.wait_for([&] { return s.text(screen_row(0), 40, 15) == "+1-617-555-0199"; })) << s.screen_dump();
    s.send("Smith, Ann");
    s.send(key::kEnter);
    ASSERT_TRUE(s.wait_for_text("< Keep Changes? >")) << s.screen_dump();
    s.send(key::kEnter);
    ASSERT_TRUE(s.wait_for_text_gone("< Keep Changes? >")) << s.screen_dump();
    EXPECT_TRUE(s.wait_for([&] {
      const std::string row = s.row_text(screen_row(0));
      return row.starts_with("Smith, Ann") && row.find("+1-617-555-0199") != std::string::npos;
    })) << s.screen_dump();
    EXPECT_TRUE(s.contains("Poe, Edgar")) << s.screen_dump();
    EXPECT_EQ(modem.received().find("ATD"), std::string::npos);
  }
}

}  // namespace
