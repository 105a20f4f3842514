// ModemManager as the line, on a private bus with ModemManager in its test mode and a voice
// modem of the test's own on a unix socket: Enter makes a call that reaches the modem as
// ATD<number>;, its answer shows, the key hangs it up; an unanswered one is dialed again;
// RING and +CLIP show the caller, matched to the directory. No modem gets a box.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"
#include "tests/support/fake_voice_modem.h"
#include "tests/support/line_components.h"

namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kEntries = {"Doe, Jane            (555) 010-4477", "Roe, Richard         030 1234567"};

PtyOptions dialer_on_modemmanager(const ScratchFolder& folder, const ModemManagerSession& session,
                                  const std::string& name = "modemmanager") {
  write_file(folder / "telvanto.dir", directory_text(kEntries));
  write_config(folder / "tvconfig.dat", TestConfig{});
  PtyOptions options = telvanto_options(folder);
  options.env.emplace_back("TELVANTO_COM1", name);
  options.env.emplace_back("DBUS_SYSTEM_BUS_ADDRESS", session.address());
  options.env.emplace_back("TELVANTO_REDIAL_DELAY", "1");
  options.env.emplace_back("TELVANTO_REDIAL_TRIES", "2");
  return options;
}

std::string title_end(const TerminalSession& s) { return s.text(1, 60, 20); }
bool title_end_shows(TerminalSession& s, const std::string& text, std::chrono::milliseconds deadline = 20s) {
  return s.wait_for([&] { return title_end(s) == std::string(20 - text.size(), ' ') + text; }, deadline);
}

bool maps_libsystemd(const TerminalSession& s) {
  return read_file("/proc/" + std::to_string(s.pid()) + "/maps").find("libsystemd") != std::string::npos;
}

// sd-bus is loaded when a port names ModemManager, and only then.
TEST(ModemManagerLibrary, LoadedOnlyForAPortThatNamesModemManager) {
  ScratchFolder folder;
  write_file(folder / "telvanto.dir", directory_text(kEntries));
  write_config(folder / "tvconfig.dat", TestConfig{});
  PtyOptions options = telvanto_options(folder);
  options.env.emplace_back("TELVANTO_COM2", "modemmanager");  // not the port the record names
  TerminalSession serial(options);
  ASSERT_TRUE(wait_ready(serial)) << serial.screen_dump();
  EXPECT_FALSE(maps_libsystemd(serial));
  EXPECT_TRUE(quit_through_exit_menu(serial));

  options.env.emplace_back("TELVANTO_COM1", "modemmanager");
  options.env.emplace_back("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (folder / "no-bus").string());
  TerminalSession line(options);
  ASSERT_TRUE(wait_ready(line)) << line.screen_dump();
  EXPECT_TRUE(line.wait_for([&] { return maps_libsystemd(line); }));
  EXPECT_TRUE(quit_through_exit_menu(line));
}

class ModemManagerLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(session.unavailable(), "");
    ASSERT_TRUE(modem.listening());
    ASSERT_TRUE(session.add_modem("telvanto-test", modem.path())) << session.objects() << session.log();
  }
  ModemManagerSession session;
  ScratchFolder sockets;
  FakeVoiceModem modem{sockets / "at-port"};
};

TEST_F(ModemManagerLine, EnterCallsTheNumberAndTheKeyHangsUp) {
  ASSERT_TRUE(session.enable_modem()) << session.log();
  for (const std::string name : {"modemmanager", "modemmanager:356938035643809"}) {
    SCOPED_TRACE(name);
    ScratchFolder folder;
    TerminalSession s(dialer_on_modemmanager(folder, session, name));
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    s.send(key::kEnter);
    const std::size_t before = modem.commands().size();
    ASSERT_TRUE(s.wait_for_text("< Dialing ......>")) << s.screen_dump();
    ASSERT_TRUE(s.wait_for([&] { return modem.commands().find("ATD5550104477;", before) != std::string::npos; }))
        << modem.commands();
    modem.answer_placed_call();
    EXPECT_TRUE(title_end_shows(s, "CONNECT")) << s.screen_dump();
    s.send("x");
    ASSERT_TRUE(s.wait_for_text_gone("< Dialing ......>")) << s.screen_dump();
    // ModemManager releases the one call it knows (AT+CHLD=11), else hangs up all (AT+CHUP).
    EXPECT_TRUE(s.wait_for([&] {
      const std::string after = modem.commands().substr(before);
      return after.find("AT+CHLD=11") != std::string::npos || after.find("AT+CHUP") != std::string::npos;
    })) << "the key hangs up\n"
        << modem.commands();
    EXPECT_TRUE(quit_through_exit_menu(s));
  }
}

// The far end rings and gives up unanswered: ModemManager ends the call, the title says NO
// ANSWER and the same number is dialed again.
TEST_F(ModemManagerLine, AnUnansweredCallShowsNoAnswerAndTheRedialComes) {
  ASSERT_TRUE(session.enable_modem()) << session.log();
  ScratchFolder folder;
  TerminalSession s(dialer_on_modemmanager(folder, session));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  const std::size_t before = modem.commands().size();
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for([&] { return modem.commands().find("ATD5550104477;", before) != std::string::npos; }))
      << modem.commands();
  EXPECT_TRUE(title_end_shows(s, "RINGING")) << s.screen_dump();
  const std::size_t first_dial = modem.commands().size();
  modem.end_placed_call();
  ASSERT_TRUE(title_end_shows(s, "NO ANSWER")) << s.screen_dump();
  ASSERT_TRUE(s.wait_for_text("< Wait for Ring.... 2 of 2 >")) << s.screen_dump();
  EXPECT_TRUE(s.wait_for([&] { return modem.commands().find("ATD5550104477;", first_dial) != std::string::npos; }))
      << "the redial\n"
      << modem.commands();
  s.send("x");
  ASSERT_TRUE(s.wait_for_text_gone("< Dialing ......>")) << s.screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// The dialer finds the modem disabled and enables it, caller ID on, as a desktop would.
TEST_F(ModemManagerLine, ACallerShowsMatchedToTheDirectoryAndIsLogged) {
  ScratchFolder folder;
  TerminalSession s(dialer_on_modemmanager(folder, session));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  ASSERT_TRUE(modem.wait_for("AT+CLIP=1")) << "the modem is enabled with caller ID\n" << modem.commands();
  modem.ring("+49301234567");
  ASSERT_TRUE(title_end_shows(s, "Roe, Richard")) << s.screen_dump();
  modem.stop_ringing();
  EXPECT_TRUE(s.wait_for(
      [&] { return read_file(folder / "telvanto.log").find("Incoming:Roe, Richard") != std::string::npos; }, 30s))
      << read_file(folder / "telvanto.log");
  EXPECT_TRUE(title_end_shows(s, "")) << s.screen_dump();
  EXPECT_EQ(modem.commands().find("ATA"), std::string::npos) << "never answered\n" << modem.commands();
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// A modem number ModemManager does not have, then ModemManager gone from the bus: a box each.
TEST_F(ModemManagerLine, NoSuchModemOrNoModemManagerGetsABox) {
  struct Case {
    std::string name;
    std::string address;
    std::string reason;
  };
  ScratchFolder empty;
  const Case cases[] = {
      {"modemmanager:7", session.address(), "but ModemManager has no modem 7 with voice."},
      {"modemmanager", "unix:path=" + (empty / "no-bus").string(), "but the system bus cannot be reached"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    PtyOptions options = dialer_on_modemmanager(folder, session, c.name);
    options.env.emplace_back("DBUS_SYSTEM_BUS_ADDRESS", c.address);
    TerminalSession s(options);
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    s.send(key::kEnter);
    ASSERT_TRUE(s.wait_for_text("< No Line >")) << s.screen_dump();
    EXPECT_TRUE(s.contains("COM1 is " + c.name + ",")) << s.screen_dump();
    EXPECT_TRUE(s.contains(c.reason)) << s.screen_dump();
    s.send("x");
    ASSERT_TRUE(s.wait_for_text_gone("< No Line >")) << s.screen_dump();
    EXPECT_TRUE(quit_through_exit_menu(s));
  }
}

}  // namespace
