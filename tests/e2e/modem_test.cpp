// The dialer and a modem on a real serial line: a pseudo-terminal, or a null-modem pair
// made by socat. The bytes on the wire at start-up, for a dial and its hang-up, the call
// timer and its log, and devices that are not there, not a modem or go away.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/null_modem.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"
#include "tests/support/fake_modem.h"

namespace {

using namespace std::chrono_literals;

const std::string kDoe = "Doe, Jane            (555) 010-4477";
const std::vector<std::string> kEntries = {kDoe, "Roe, Richard         555-0199",
                                           "Poe, Edgar           (555) 018-4900"};
const Box kDialingBox = {10,
                         23,
                         {"< Dialing ......>", "Doe, Jane", "Pickup Phone and Press any key", "to disconnect Modem",
                          "< Wait for Ring.... >"}};
const std::string kInit = "ATE0V1|ATS0=0";

std::string padded_to(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// The dialer in the folder with its directory and configuration, COM<port + 1> at `device`.
PtyOptions dialer_on(const ScratchFolder& folder, const std::string& device, TestConfig config = {}, int port = 0) {
  write_file(folder / "telvanto.dir", directory_text(kEntries));
  config.com_port = static_cast<std::int16_t>(port);
  if (config.init_string.empty()) config.init_string = kInit;
  write_config(folder / "tvconfig.dat", config);
  PtyOptions options = telvanto_options(folder);
  options.env.emplace_back("TELVANTO_COM" + std::to_string(port + 1), device);
  return options;
}

// The init string as the modem gets it: blank-padded to its 40 columns, '|' a carriage return.
std::string init_bytes(std::string init = kInit) {
  std::string bytes;
  for (const char c : padded_to(std::move(init), 40)) bytes += c == '|' ? '\r' : c;
  return bytes + "\r";
}

const std::string kDoeDial = "ATDT" + std::string(20, ' ') + "5550104477\r";

TEST(Modem, NullModemLineGetsTheInitTheDialAndTheHangUp) {
  ScratchFolder folder;
  NullModem line(folder.path());
  ASSERT_TRUE(line.ready()) << "socat made no line";
  TerminalSession s(dialer_on(folder, line.program_end()));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  ASSERT_TRUE(line.modem().wait_for(init_bytes())) << line.modem().received();
  const termios settings = line.modem().line();
  EXPECT_EQ(cfgetospeed(&settings), B2400);
  EXPECT_EQ(settings.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t{CS8}) << "8 data bits, no parity, 1 stop bit";
  EXPECT_NE(settings.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO), 0u);

  s.send(key::kEnter);
  ASSERT_TRUE(wait_for_box(s, kDialingBox)) << s.screen_dump();
  ASSERT_TRUE(line.modem().wait_for(kDoeDial)) << line.modem().received();
  EXPECT_EQ(line.modem().received(), init_bytes() + kDoeDial) << "no hang-up before the key";
  s.send("x");
  ASSERT_TRUE(line.modem().wait_for("ATH0\r"));
  EXPECT_EQ(line.modem().received(), init_bytes() + kDoeDial + "ATH0\r");
  EXPECT_TRUE(s.wait_for_text_gone("< Dialing ......>")) << s.screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// Redialing is off (one try), so every answer of the one dial shows until the key.
TEST(Modem, TheModemsAnswerShowsOnTheTitleBarWhileDialing) {
  ScratchFolder folder;
  FakeModem modem;
  const TestConfig theme = distinct_theme();
  PtyOptions options = dialer_on(folder, modem.path(), theme);
  options.env.emplace_back("TELVANTO_REDIAL_TRIES", "1");
  TerminalSession s(options);
  ASSERT_TRUE(wait_ready(s));
  ASSERT_TRUE(modem.wait_for(init_bytes()));
  modem.answer("\r\nOK\r\n\r\nOK\r\n");  // to the init string's two commands: not this call's answers
  s.send(key::kEnter);
  ASSERT_TRUE(modem.wait_for(kDoeDial));
  ASSERT_TRUE(wait_for_box(s, kDialingBox)) << s.screen_dump();
  EXPECT_EQ(s.text(1, 41, 40), std::string(40, ' ')) << s.screen_dump();
  modem.answer("\r\nNO DIALTONE\r\n");
  const std::string shown = std::string(28, ' ') + "NO DIALTONE ";
  ASSERT_TRUE(s.wait_for([&] { return s.text(1, 41, 40) == shown; })) << s.screen_dump();
  EXPECT_TRUE(cells_have(s, 1, 41, 80, title_colours(theme)));
  modem.answer("\r\nBUSY\r\n");
  ASSERT_TRUE(s.wait_for([&] { return s.text(1, 41, 40) == std::string(35, ' ') + "BUSY "; })) << s.screen_dump();
  s.send("x");
  ASSERT_TRUE(modem.wait_for("ATH0\r"));
  ASSERT_TRUE(s.wait_for_text_gone("< Dialing ......>"));
  EXPECT_TRUE(s.wait_for([&] { return s.text(1, 41, 40) == std::string(40, ' '); })) << s.screen_dump();
  EXPECT_TRUE(cells_have(s, 1, 1, 80, title_colours(theme)));
  EXPECT_TRUE(quit_through_exit_menu(s));
}

TEST(Modem, EveryPortReachesItsDevice) {
  for (int port = 0; port < 4; ++port) {
    ScratchFolder folder;
    FakeModem modem;
    TerminalSession s(dialer_on(folder, modem.path(), {}, port));
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    EXPECT_TRUE(modem.wait_for(init_bytes())) << "COM" << port + 1 << ": " << modem.received();
    EXPECT_TRUE(quit_through_exit_menu(s));
  }
}

TEST(Modem, TildeInThePrefixPausesAboutASecond) {
  ScratchFolder folder;
  FakeModem modem;
  TestConfig config;
  config.dial_prefix = "9~";
  TerminalSession s(dialer_on(folder, modem.path(), config));
  ASSERT_TRUE(wait_ready(s));
  ASSERT_TRUE(modem.wait_for(init_bytes()));
  s.send(key::kEnter);
  ASSERT_TRUE(modem.wait_for("ATDT9"));
  const auto before_pause = std::chrono::steady_clock::now();
  ASSERT_TRUE(modem.wait_for("5550104477\r"));
  EXPECT_GE(std::chrono::steady_clock::now() - before_pause, 900ms);
  EXPECT_EQ(modem.received(), init_bytes() + "ATDT9" + std::string(18, ' ') + "5550104477\r");
  s.send("x");
  EXPECT_TRUE(modem.wait_for("ATH0\r"));
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// tvconfig (here a script in the folder that puts a new tvconfig.dat in place) moves the
// modem to COM2 with another init string: COM1 is closed, COM2 opened and sent it.
TEST(Modem, AfterTheConfigurationProgramTheNewPortGetsTheNewInit) {
  ScratchFolder folder;
  FakeModem first, second;
  PtyOptions options = dialer_on(folder, first.path());
  options.env.emplace_back("TELVANTO_COM2", second.path());
  TestConfig next;
  next.com_port = 1;
  next.init_string = "ATZ|ATX3";
  write_config(folder / "next.dat", next);
  // A copy of the dialer with a stand-in tvconfig beside it, where F7 looks first.
  std::filesystem::create_directory(folder / "bin");
  std::filesystem::copy_file(TELVANTO_BINARY, folder / "bin" / "telvanto");
  options.argv[0] = (folder / "bin" / "telvanto").string();
  write_file(folder / "bin" / "tvconfig", "#!/bin/sh\ncp next.dat tvconfig.dat\n");
  std::filesystem::permissions(folder / "bin" / "tvconfig", std::filesystem::perms::owner_all);
  TerminalSession s(options);
  ASSERT_TRUE(wait_ready(s));
  ASSERT_TRUE(first.wait_for(init_bytes()));
  s.send(key::kF7);
  ASSERT_TRUE(second.wait_for(init_bytes("ATZ|ATX3"))) << second.received();
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(second.wait_for(kDoeDial)) << second.received();
  s.send("x");
  ASSERT_TRUE(second.wait_for("ATH0\r"));
  EXPECT_EQ(first.received(), init_bytes()) << "the old port got nothing more";
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// F5 times the call on the entry under the bar; the record goes after what the log holds.
TEST(Modem, F5CreatesTheLogThenAppendsToIt) {
  ScratchFolder folder;
  FakeModem modem;
  TerminalSession s(dialer_on(folder, modem.path()));
  ASSERT_TRUE(wait_ready(s));
  const auto time_one_call = [&] {
    s.send(key::kF5);
    ASSERT_TRUE(s.wait_for_text("Calling: Doe, Jane")) << s.screen_dump();
    ASSERT_TRUE(s.wait_for_text("The time is now")) << s.screen_dump();
    s.send("x");  // stops the clock
    ASSERT_TRUE(s.wait_for([&] {
      return read_file(folder / "telvanto.log").find("Time elapsed") != std::string::npos &&
             read_file(folder / "telvanto.log").ends_with(" \n");
    }));
    s.send("y");  // closes the box
    ASSERT_TRUE(s.wait_for_text_gone("<Time Log>")) << s.screen_dump();
  };
  time_one_call();
  const std::string first = read_file(folder / "telvanto.log");
  EXPECT_TRUE(first.starts_with(std::string(77, '-') + "\nToday's Date:")) << first;
  EXPECT_NE(first.find("\nCalled:Doe, Jane            () -     Time Start: "), std::string::npos) << first;
  EXPECT_NE(first.find("\n5550104477 \nCall Ended: "), std::string::npos) << first;
  time_one_call();
  const std::string both = read_file(folder / "telvanto.log");
  EXPECT_TRUE(both.starts_with(first)) << both;
  EXPECT_EQ(both.size(), 2 * first.size()) << both;
  EXPECT_EQ(modem.received(), init_bytes()) << "the timer does not dial";
  EXPECT_TRUE(quit_through_exit_menu(s));
}

TEST(Modem, BothButtonsStartTheTimerAndDropTheirEnter) {
  ScratchFolder folder;
  FakeModem modem;
  TerminalSession s(dialer_on(folder, modem.path()));
  ASSERT_TRUE(wait_ready(s));
  s.send(mouse::move_to(screen_row(1), 40));
  s.send(key::kDown);  // the motion's arrows first, then the bar on entry 1
  s.send(key::kHome);
  s.send(key::kDown);
  const TestConfig defaults;
  ASSERT_TRUE(wait_for_list_view(s, kEntries, 0, 1, list_colours(defaults), highlight_colours(defaults)));
  s.send(mouse::press(mouse::kLeft, screen_row(1), 40) + mouse::press(mouse::kRight, screen_row(1), 40));
  ASSERT_TRUE(s.wait_for_text("Calling: Roe, Richard")) << s.screen_dump();
  s.send(mouse::release(mouse::kLeft, screen_row(1), 40) + mouse::release(mouse::kRight, screen_row(1), 40));
  s.send("x");
  ASSERT_TRUE(s.wait_for([&] { return read_file(folder / "telvanto.log").find("Time elapsed") != std::string::npos; }));
  EXPECT_NE(read_file(folder / "telvanto.log").find("\n5550199 \n"), std::string::npos);
  s.send("y");
  ASSERT_TRUE(s.wait_for_text_gone("<Time Log>")) << s.screen_dump();
  EXPECT_FALSE(modem.wait_for("ATDT", 300ms)) << "the Enter of the left button was dropped: " << modem.received();
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// The modem is reached through a link, as /dev/serial/by-id/... reaches a USB modem; the link
// goes with the unplug, so a pseudo-terminal that gets the same number later is not reopened.
TEST(Modem, DeviceThatGoesAwayMidDialLeavesTheProgramWorking) {
  ScratchFolder folder;
  FakeModem modem;
  std::filesystem::create_symlink(modem.path(), folder / "usb-modem");
  TerminalSession s(dialer_on(folder, (folder / "usb-modem").string()));
  ASSERT_TRUE(wait_ready(s));
  s.send(key::kEnter);
  ASSERT_TRUE(modem.wait_for(kDoeDial));
  modem.hang_up();  // unplugged
  std::filesystem::remove(folder / "usb-modem");
  s.send("x");
  ASSERT_TRUE(s.wait_for_text_gone("< Dialing ......>")) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text("< No Modem >")) << "the next dial says the modem is gone\n" << s.screen_dump();
  EXPECT_FALSE(s.contains("< Dialing ......>"));
  s.send("x");
  ASSERT_TRUE(s.wait_for_text_gone("< No Modem >")) << s.screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// Unplugged while the dialing box is up, or while F5 times a call: the user is told at once,
// without a key; a modem plugged in again is found by the next dial.
TEST(Modem, AModemUnpluggedWhileDialingOrTimingACallIsTold) {
  {
    SCOPED_TRACE("while dialing");
    ScratchFolder folder;
    auto modem = std::make_unique<FakeModem>();
    std::filesystem::create_symlink(modem->path(), folder / "usb-modem");
    TerminalSession s(dialer_on(folder, (folder / "usb-modem").string()));
    ASSERT_TRUE(wait_ready(s));
    s.send(key::kEnter);
    ASSERT_TRUE(modem->wait_for(kDoeDial));
    ASSERT_TRUE(wait_for_box(s, kDialingBox)) << s.screen_dump();
    modem->hang_up();  // unplugged
    std::filesystem::remove(folder / "usb-modem");
    ASSERT_TRUE(s.wait_for_text("< Modem Gone >", 5s)) << s.screen_dump();
    EXPECT_TRUE(s.contains("COM1 is " + (folder / "usb-modem").string() + ",")) << s.screen_dump();
    EXPECT_TRUE(s.contains("which went away during the call.")) << s.screen_dump();
    EXPECT_FALSE(s.contains("< Dialing ......>")) << s.screen_dump();
    s.send("x");
    ASSERT_TRUE(s.wait_for_text_gone("< Modem Gone >")) << s.screen_dump();
    modem = std::make_unique<FakeModem>();  // plugged in again
    std::filesystem::create_symlink(modem->path(), folder / "usb-modem");
    s.send(key::kEnter);
    ASSERT_TRUE(modem->wait_for(init_bytes() + kDoeDial)) << modem->received();
    s.send("x");
    ASSERT_TRUE(modem->wait_for("ATH0\r"));
    EXPECT_TRUE(quit_through_exit_menu(s));
  }
  {
    SCOPED_TRACE("while F5 times the call");
    ScratchFolder folder;
    FakeModem modem;
    std::filesystem::create_symlink(modem.path(), folder / "usb-modem");
    TerminalSession s(dialer_on(folder, (folder / "usb-modem").string()));
    ASSERT_TRUE(wait_ready(s));
    ASSERT_TRUE(modem.wait_for(init_bytes()));
    s.send(key::kF5);
    ASSERT_TRUE(s.wait_for_text("The time is now")) << s.screen_dump();
    modem.hang_up();
    EXPECT_TRUE(s.wait_for_text("The modem on COM1 went away (unplugged?).", 5s)) << s.screen_dump();
    s.send("x");
    ASSERT_TRUE(
        s.wait_for([&] { return read_file(folder / "telvanto.log").find("Time elapsed") != std::string::npos; }));
    s.send("y");
    ASSERT_TRUE(s.wait_for_text_gone("<Time Log>")) << s.screen_dump();
    EXPECT_TRUE(quit_through_exit_menu(s));
  }
}

// A regular file, a pseudo-terminal another program holds, a path where nothing is: the
// dialer goes on without a modem, writes nothing there, and Enter says why it cannot dial.
TEST(Modem, DevicesThatAreNotAUsableModemGetNothing) {
  FakeModem held;
  const int holder = ::open(held.path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  for (const std::string kind : {"file", "held", "missing"}) {
    ScratchFolder folder;
    write_file(folder / "plain", "untouched");
    const std::string device = kind == "file"   ? (folder / "plain").string()
                               : kind == "held" ? held.path()
                                                : (folder / "nothing").string();
    const std::string reason = kind == "file" ? "which is no serial device."
                               : kind == "held"
                                   ? "which is in use by e2e_tests (process " + std::to_string(::getpid()) + ")."
                                   : "which is not there.";
    TerminalSession s(dialer_on(folder, device));
    ASSERT_TRUE(wait_ready(s)) << kind << "\n" << s.screen_dump();
    s.send(key::kEnter);
    ASSERT_TRUE(s.wait_for_text("< No Modem >")) << kind << "\n" << s.screen_dump();
    EXPECT_TRUE(s.contains("COM1 is " + device + ",")) << kind << "\n" << s.screen_dump();
    EXPECT_TRUE(s.contains(reason)) << kind << "\n" << s.screen_dump();
    EXPECT_FALSE(s.contains("< Dialing ......>")) << kind;
    s.send("x");
    ASSERT_TRUE(s.wait_for_text_gone("< No Modem >")) << kind;
    EXPECT_TRUE(quit_through_exit_menu(s)) << kind;
    EXPECT_EQ(read_file(folder / "plain"), "untouched") << kind;
    EXPECT_FALSE(std::filesystem::exists(folder / "nothing")) << kind;
  }
  EXPECT_EQ(held.received(), "");
  ::close(holder);
}

// A process that lives until the test ends (or dies with it), to own a lock file.
class LockOwner {
 public:
  LockOwner() {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::pause();
      ::_exit(0);
    }
  }
  ~LockOwner() { end(); }
  void end() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// A lock file of a running program in /var/lock keeps the dialer off the device; a stale one,
// of a process that is gone, is taken over and removed again at exit.
TEST(Modem, UucpLockFileOfAnotherProgramIsRespected) {
  const std::filesystem::path lock_folder = "/var/lock";
  if (::access(lock_folder.c_str(), W_OK) != 0) GTEST_SKIP() << "/var/lock cannot be written here";
  FakeModem modem;
  std::string name = modem.path().substr(std::string("/dev/").size());
  std::replace(name.begin(), name.end(), '/', '_');
  const std::filesystem::path lock = lock_folder / ("LCK.." + name);
  LockOwner owner;
  ASSERT_GT(owner.pid(), 0);
  write_file(lock, std::to_string(owner.pid()) + "\n");
  for (const bool live : {true, false}) {
    SCOPED_TRACE(live ? "held" : "stale");
    if (!live) owner.end();  // the same lock file, now of a process that is gone
    ScratchFolder folder;
    TerminalSession s(dialer_on(folder, modem.path()));
    ASSERT_TRUE(wait_ready(s));
    if (live) {
      EXPECT_FALSE(modem.wait_for("AT", 500ms)) << modem.received();
    } else {
      EXPECT_TRUE(modem.wait_for(init_bytes())) << modem.received();
      EXPECT_NE(read_file(lock).find(std::to_string(s.pid())), std::string::npos) << "the lock is the dialer's now";
    }
    EXPECT_TRUE(quit_through_exit_menu(s));
    EXPECT_EQ(std::filesystem::exists(lock), live) << "only its own lock is removed";
  }
  std::filesystem::remove(lock);
}

TEST(Modem, EndedBySignalTheDialerLeavesNoLockFile) {
  if (::access("/var/lock", W_OK) != 0) GTEST_SKIP() << "/var/lock cannot be written here";
  FakeModem modem;
  std::string name = modem.path().substr(std::string("/dev/").size());
  std::replace(name.begin(), name.end(), '/', '_');
  const std::filesystem::path lock = std::filesystem::path("/var/lock") / ("LCK.." + name);
  for (const int sig : {SIGTERM, SIGHUP}) {
    ScratchFolder folder;
    TerminalSession s(dialer_on(folder, modem.path()));
    ASSERT_TRUE(wait_ready(s));
    ASSERT_TRUE(modem.wait_for(init_bytes()));
    EXPECT_TRUE(std::filesystem::exists(lock)) << sig;
    s.send_signal(sig);
    ASSERT_TRUE(s.wait_exit().has_value()) << sig;
    EXPECT_FALSE(std::filesystem::exists(lock)) << sig;
  }
}

// A log that cannot be appended to: a folder at its name, or a FIFO (opening it would wait
// for a reader that never comes). F5 says so at once, the program goes on, the FIFO stays.
TEST(Modem, UnwritableLogIsReportedAndTheChangesStay) {
  struct Case {
    const char* what;
    bool fifo;
  };
  for (const Case& c : {Case{"a folder", false}, Case{"a FIFO", true}}) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    FakeModem modem;
    TerminalSession s(dialer_on(folder, modem.path()));
    if (c.fifo) ASSERT_EQ(::mkfifo((folder / "telvanto.log").c_str(), 0600), 0);
    else std::filesystem::create_directory(folder / "telvanto.log");  // neither appended to nor created
    ASSERT_TRUE(wait_ready(s));
    s.send(key::kF8);  // an unsaved change
    s.send(key::kF5);
    ASSERT_TRUE(s.wait_for_text("The call log telvanto.log cannot be written", 3s)) << s.screen_dump();
    EXPECT_FALSE(s.contains("<Time Log>"));
    s.send("x");
    ASSERT_TRUE(s.wait_for_text_gone("cannot be written")) << s.screen_dump();
    EXPECT_EQ(std::filesystem::status(folder / "telvanto.log").type(),
              c.fifo ? std::filesystem::file_type::fifo : std::filesystem::file_type::directory);
    s.send(key::kF10);
    ASSERT_TRUE(wait_for_box(s, kExitMenu)) << s.screen_dump();
    s.send(key::kEnter);
    EXPECT_TRUE(s.wait_for_text("< Directory Has Changed >")) << "the sort is still unsaved\n" << s.screen_dump();
    s.send(key::kDown);
    s.send(key::kEnter);  // Forget it
    EXPECT_TRUE(exited_with(s, 0));
  }
}

}  // namespace
