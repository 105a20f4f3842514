// Calls as the user places them, with a pseudo-terminal modem: the entry clicked is the one
// dialed, pasted text never dials, keys typed ahead are spent where they were meant, a modem
// that is not there says so, the hang-up works online, the modem's answers show in words.
#include <fcntl.h>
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
#include <thread>
#include <utility>
#include <vector>

#include "tests/e2e/dialer_session.h"
#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"
#include "tests/support/fake_modem.h"

namespace {

using namespace std::chrono_literals;

// The dialing box names the entry dialed: people()'s entry k.
Box dialing_box_for(int k) {
  const std::string line = person(k);
  return {10,
          23,
          {"< Dialing ......>", line.substr(0, line.find("  ")), "Pickup Phone and Press any key",
           "to disconnect Modem", "< Wait for Ring.... >"}};
}

// What the modem receives for the dial of people()'s entry k.
std::string dial_of(int k) {
  std::string digits;
  for (const char c : person(k))
    if (c >= '0' && c <= '9') digits += c;
  return "ATDT" + std::string(20, ' ') + digits + "\r";
}

// The dialer on `entries` with a fake modem on COM1 that has had its init string.
class ModemDialer {
 public:
  // `tvconfig_script`, when given, is the tvconfig that F7 runs: a copy of the dialer starts
  // with the script beside it, where F7 looks first.
  explicit ModemDialer(std::vector<std::string> entries, int columns = 80, const std::string& tvconfig_script = {})
      : entries_(std::move(entries)) {
    start(columns, modem_.path(), {}, tvconfig_script);
  }
  // COM1 is `device`; `as_user` runs the dialer under setpriv with these options.
  ModemDialer(std::vector<std::string> entries, const std::string& device, std::vector<std::string> as_user = {})
      : entries_(std::move(entries)) {
    start(80, device, std::move(as_user));
  }
  bool ready() { return wait_ready(s()) && modem_.wait_for("ATZ" + std::string(37, ' ') + "\r"); }
  TerminalSession& s() { return *session_; }
  FakeModem& modem() { return modem_; }
  const ScratchFolder& folder() const { return folder_; }
  const std::vector<std::string>& entries() const { return entries_; }
  // What the modem got after its init string.
  std::string after_init() { return modem_.received().substr(41); }
  testing::AssertionResult view_is(int window_top, int bar_row) {
    const TestConfig defaults;
    return wait_for_list_view(s(), entries_, window_top, bar_row, list_colours(defaults), highlight_colours(defaults));
  }
  // Any key closes the dialing box and hangs up.
  testing::AssertionResult hang_up() {
    s().send("x");
    if (!modem_.wait_for("ATH0\r")) return testing::AssertionFailure() << "no hang-up: " << modem_.received();
    if (!s().wait_for_text_gone("< Dialing ......>")) return testing::AssertionFailure() << s().screen_dump();
    return testing::AssertionSuccess();
  }

 private:
  void start(int columns, const std::string& device, std::vector<std::string> as_user,
             const std::string& tvconfig_script = {}) {
    write_file(folder_ / "telvanto.dir", directory_text(entries_));
    TestConfig config;
    config.init_string = "ATZ";
    write_config(folder_ / "tvconfig.dat", config);
    PtyOptions options = telvanto_options(folder_);
    options.columns = columns;
    options.env.emplace_back("TELVANTO_COM1", device);
    options.env.emplace_back("TELVANTO_REDIAL_TRIES", "1");  // each call here is dialed once
    if (!tvconfig_script.empty()) {
      std::filesystem::create_directory(folder_ / "bin");
      std::filesystem::copy_file(TELVANTO_BINARY, folder_ / "bin" / "telvanto");
      options.argv[0] = (folder_ / "bin" / "telvanto").string();
      write_file(folder_ / "bin" / "tvconfig", tvconfig_script);
      std::filesystem::permissions(folder_ / "bin" / "tvconfig", std::filesystem::perms::owner_all);
    }
    if (!as_user.empty()) {
      ::chmod(folder_.path().c_str(), 0755);  // the other user reads the directory here
      options.argv.insert(options.argv.begin(), as_user.begin(), as_user.end());
    }
    session_ = std::make_unique<TerminalSession>(options);
  }

  ScratchFolder folder_;
  FakeModem modem_;
  std::vector<std::string> entries_;
  std::unique_ptr<TerminalSession> session_;
};

// While a box is up: the bar stands on the screen row, seen in the columns left of every box
// the dial opens.
testing::AssertionResult bar_beside_the_box_on(TerminalSession& s, int screen_row) {
  const TestConfig defaults;
  testing::AssertionResult last = testing::AssertionSuccess();
  s.wait_for([&] {
    for (int row = 2; row <= 24; ++row) {
      last = cells_have(s, row, 1, 4, row == screen_row ? highlight_colours(defaults) : list_colours(defaults));
      if (!last) return false;
    }
    return true;
  });
  if (!last) last << "\n" << s.screen_dump();
  return last;
}

// The bar is where the pointer was clicked, whatever the keyboard did before and whether or
// not the terminal reported the way there.
TEST(ClickToDial, AClickDialsTheEntryOnTheRowClicked) {
  struct Case {
    const char* what;
    bool pointer_known;  // a motion report put the pointer on row 12 before the keys
    int click_row;       // screen row; list row click_row - 2
  };
  const Case cases[] = {
      {"no motion report before the click", false, 12},
      {"the pointer reported, the bar moved by keys, then moved and clicked", true, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModemDialer d(people(30));
    ASSERT_TRUE(d.ready()) << d.s().screen_dump();
    if (c.pointer_known) {
      d.s().send(mouse::move_to(12, 40) + std::string(key::kHome));
      ASSERT_TRUE(d.view_is(0, 0));
    }
    d.s().send(std::string(key::kDown) + std::string(key::kDown) + std::string(key::kDown));
    ASSERT_TRUE(d.view_is(0, 3));
    if (c.pointer_known) d.s().send(mouse::move_to(c.click_row, 40));
    d.s().send(mouse::click(mouse::kLeft, c.click_row, 40));
    ASSERT_TRUE(wait_for_box(d.s(), dialing_box_for(c.click_row - 2))) << d.s().screen_dump();
    EXPECT_TRUE(bar_beside_the_box_on(d.s(), c.click_row)) << "the bar on the entry dialed while its box is up";
    EXPECT_TRUE(d.modem().wait_for(dial_of(c.click_row - 2))) << d.after_init();
    EXPECT_EQ(d.after_init(), dial_of(c.click_row - 2));
    ASSERT_TRUE(d.hang_up());
    EXPECT_TRUE(d.view_is(0, c.click_row - 2)) << "the bar stays on the entry dialed";
  }
}

// With no modem the box that says so is up over the list: the bar is on the entry clicked.
TEST(ClickToDial, TheNoModemBoxStandsOverTheBarOnTheEntryClicked) {
  ScratchFolder place;
  ModemDialer d(people(30), (place / "ttyUSB0").string());
  ASSERT_TRUE(wait_ready(d.s())) << d.s().screen_dump();
  d.s().send(std::string(key::kDown) + std::string(key::kDown) + std::string(key::kDown));
  ASSERT_TRUE(d.view_is(0, 3));
  d.s().send(mouse::click(mouse::kLeft, 12, 40));
  ASSERT_TRUE(d.s().wait_for_text("< No Modem >")) << d.s().screen_dump();
  EXPECT_TRUE(bar_beside_the_box_on(d.s(), 12));
  d.s().send("x");
  ASSERT_TRUE(d.s().wait_for_text_gone("< No Modem >")) << d.s().screen_dump();
  EXPECT_TRUE(d.view_is(0, 10));
  EXPECT_TRUE(quit_through_exit_menu(d.s()));
}

// A right click puts the bar on its row and dials nothing; clicks on a blank row, on the bars
// and outside the 80x25 screen do nothing at all.
TEST(ClickToDial, ClicksOffTheEntriesDoNothing) {
  ModemDialer d(people(5), 100);
  ASSERT_TRUE(d.ready()) << d.s().screen_dump();
  d.s().send(std::string(key::kDown));
  ASSERT_TRUE(d.view_is(0, 1));
  d.s().send(mouse::click(mouse::kRight, 5, 40));
  EXPECT_TRUE(d.view_is(0, 3)) << "the right button moved the bar";
  for (const auto& [row, column] : {std::pair{10, 40}, std::pair{1, 40}, std::pair{25, 40}, std::pair{4, 90}}) {
    SCOPED_TRACE("row " + std::to_string(row) + ", column " + std::to_string(column));
    d.s().send(mouse::click(mouse::kLeft, row, column));
    d.s().send(mouse::click(mouse::kRight, row, column));
  }
  d.s().send(key::kUp);  // the clicks have been read once the bar moves
  EXPECT_TRUE(d.view_is(0, 2));
  EXPECT_FALSE(d.modem().wait_for("ATD", 300ms)) << d.after_init();
  EXPECT_FALSE(d.s().contains("< Dialing ......>")) << d.s().screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(d.s()));
}

// In a menu a click chooses the choice clicked; a click on its title or prompt chooses nothing.
TEST(ClickToDial, AMenuTakesTheChoiceClickedAndNothingElse) {
  ModemDialer d(people(5));
  ASSERT_TRUE(d.ready()) << d.s().screen_dump();
  const Snapshot before = snapshot(d.s());
  d.s().send(key::kF10);
  ASSERT_TRUE(wait_for_box(d.s(), kExitMenu)) << d.s().screen_dump();
  d.s().send(mouse::click(mouse::kLeft, 13, 40) + mouse::click(mouse::kLeft, 10, 40));
  d.s().send(key::kDown);  // the clicks have been read once the highlight moves
  EXPECT_TRUE(d.s().wait_for([&] {
    return static_cast<bool>(box_is(d.s(), with_choice(kExitMenu, 2), TestConfig{}, before));
  })) << d.s().screen_dump();
  d.s().send(mouse::click(mouse::kLeft, 12, 30));
  EXPECT_TRUE(d.s().wait_for([&] { return static_cast<bool>(screen_is(d.s(), before)); })) << d.s().screen_dump();
  EXPECT_FALSE(d.s().exited()) << "\"Oops wrong button\" was clicked";
  d.s().send(key::kF10);
  ASSERT_TRUE(wait_for_box(d.s(), kExitMenu)) << d.s().screen_dump();
  d.s().send(key::kDown);
  ASSERT_TRUE(d.s().wait_for(
      [&] { return static_cast<bool>(box_is(d.s(), with_choice(kExitMenu, 2), TestConfig{}, before)); }));
  d.s().send(mouse::click(mouse::kLeft, 11, 40));
  EXPECT_TRUE(exited_with(d.s(), 0)) << "\"Outta here!\" was clicked with the bar on the other choice";
}

std::string pasted(std::string_view text) { return "\x1b[200~" + std::string(text) + "\x1b[201~"; }

// On the directory screen and in its menus a paste is no keys: no letter jump, no dial, no
// choice. The terminal is asked for bracketed paste while the dialer has it.
TEST(Paste, OnTheDirectoryScreenAndInMenusAPasteDoesNothing) {
  ModemDialer d(people(30));
  ASSERT_TRUE(d.ready()) << d.s().screen_dump();
  EXPECT_TRUE(d.s().private_mode_set(2004));
  d.s().send(key::kDown);
  ASSERT_TRUE(d.view_is(0, 1));
  d.s().send(pasted("Oakhanger\r"));
  d.s().send(key::kDown);  // the paste has been read once the bar moves
  EXPECT_TRUE(d.view_is(0, 2));
  EXPECT_FALSE(d.modem().wait_for("ATD", 300ms)) << d.after_init();
  d.s().send(key::kF10);
  ASSERT_TRUE(wait_for_box(d.s(), kExitMenu)) << d.s().screen_dump();
  d.s().send(pasted("o\r"));
  d.s().send(key::kDown);
  d.s().send(key::kEnter);  // "Oops wrong button": the paste neither moved nor chose
  EXPECT_TRUE(d.view_is(0, 2));
  EXPECT_FALSE(d.s().exited());
  EXPECT_TRUE(quit_through_exit_menu(d.s()));
  EXPECT_FALSE(d.s().private_mode_set(2004)) << "bracketed paste is off again";
}

// In the entry editor two pasted lines are text, the line break a blank: the Keep menu does
// not open and its "Oops" is not chosen by the pasted "o" and line break.
TEST(Paste, InTheEntryEditorTwoLinesAreTextWithABlankBetween) {
  ModemDialer d(people(3));
  ASSERT_TRUE(d.ready()) << d.s().screen_dump();
  d.s().send(key::kF3);
  ASSERT_TRUE(d.s().wait_for([&] { return d.s().cursor_visible(); })) << d.s().screen_dump();
  d.s().send(pasted("Owens, Olga\r\n555-0177\ro"));
  EXPECT_TRUE(d.s().wait_for([&] { return d.s().row_text(2).starts_with("Owens, Olga 555-0177 o "); }))
      << d.s().screen_dump();
  EXPECT_FALSE(d.s().contains("Keep Changes?")) << d.s().screen_dump();
  d.s().send(key::kEnter);
  ASSERT_TRUE(d.s().wait_for_text("< Keep Changes? >")) << d.s().screen_dump();
  d.s().send(key::kEnter);
  ASSERT_TRUE(d.s().wait_for_text_gone("< Keep Changes? >")) << d.s().screen_dump();
  std::vector<std::string> entries = d.entries();
  entries.insert(entries.begin(), "Owens, Olga 555-0177 o");
  const TestConfig defaults;
  EXPECT_TRUE(wait_for_list_view(d.s(), entries, 0, 0, list_colours(defaults), highlight_colours(defaults)));
  EXPECT_TRUE(forget_the_change_on_exit(d.s()));
}

// In a line editor (the find box, 40 columns) a paste longer than the field fills it and is
// cut there, with one beep.
TEST(Paste, ALongPasteIsCutAtTheFieldsEndWithOneBeep) {
  ModemDialer d(people(3));
  ASSERT_TRUE(d.ready()) << d.s().screen_dump();
  d.s().send("/");
  ASSERT_TRUE(d.s().wait_for_text("< Find >")) << d.s().screen_dump();
  const std::string forty = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
  const std::size_t bells = std::count(d.s().raw_output().begin(), d.s().raw_output().end(), '\a');
  d.s().send(pasted(forty + "EFGHIJ"));
  EXPECT_TRUE(d.s().wait_for([&] { return d.s().contains(forty); })) << d.s().screen_dump();
  EXPECT_FALSE(d.s().contains(forty + "E")) << d.s().screen_dump();
  d.s().pump(200ms);
  EXPECT_EQ(std::count(d.s().raw_output().begin(), d.s().raw_output().end(), '\a') - bells, 3)
      << "one beep (three BEL characters)";
  EXPECT_TRUE(d.s().contains("< Find >")) << "the box stays open";
  d.s().send(key::kEsc);
  EXPECT_TRUE(d.s().wait_for_text_gone("< Find >")) << d.s().screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(d.s()));
}

// The call timer's clock is stopped by a key, not by a paste.
TEST(Paste, APasteDoesNotStopTheCallTimer) {
  ModemDialer d(people(3));
  ASSERT_TRUE(d.ready()) << d.s().screen_dump();
  d.s().send(key::kF5);
  ASSERT_TRUE(d.s().wait_for_text("The time is now")) << d.s().screen_dump();
  d.s().send(pasted("x"));
  const auto log_done = [&] {
    return read_file(d.folder() / "telvanto.log").find("Time elapsed") != std::string::npos;
  };
  EXPECT_FALSE(d.s().wait_for(log_done, 1500ms)) << "the clock still runs";
  d.s().send("x");
  EXPECT_TRUE(d.s().wait_for(log_done)) << d.s().screen_dump();
  d.s().send("y");
  ASSERT_TRUE(d.s().wait_for_text_gone("<Time Log>")) << d.s().screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(d.s()));
}

// A paste whose end marker never comes (the terminal lost it): once the input has stopped
// for a moment, keys are keys again, on the directory screen and in the entry editor.
TEST(Paste, APasteThatNeverEndsGivesTheKeysBack) {
  ModemDialer d(people(30));
  ASSERT_TRUE(d.ready()) << d.s().screen_dump();
  d.s().send("\x1b[200~Owens");
  std::this_thread::sleep_for(1s);
  d.s().send(key::kDown);
  EXPECT_TRUE(d.view_is(0, 1)) << "Down moves the bar";
  d.s().send(key::kF2);
  ASSERT_TRUE(d.s().wait_for([&] { return d.s().cursor_visible() && d.s().cursor_row() == 3; })) << d.s().screen_dump();
  d.s().send("\x1b[200~Owens ");
  ASSERT_TRUE(d.s().wait_for([&] { return d.s().row_text(3).starts_with("Owens " + person(1).substr(0, 10)); }))
      << d.s().screen_dump();
  std::this_thread::sleep_for(1s);
  d.s().send(std::string(key::kEsc));
  EXPECT_TRUE(d.s().wait_for_text("< Keep Changes? >")) << "Esc ends the edit\n" << d.s().screen_dump();
  d.s().send(std::string(key::kDown) + std::string(key::kEnter));  // "Oops, Undo Changes"
  EXPECT_TRUE(d.view_is(0, 1));
  EXPECT_TRUE(quit_through_exit_menu(d.s()));
}

// Enter twice in one read, or a double click: the first dials, the second came before the
// dialing box was on the screen and does not hang up.
TEST(TypedAhead, ASecondEnterOrClickInTheSameReadDoesNotHangUp) {
  for (const bool clicks : {false, true}) {
    SCOPED_TRACE(clicks ? "double click" : "Enter Enter");
    ModemDialer d(people(3));
    ASSERT_TRUE(d.ready()) << d.s().screen_dump();
    const std::string click = mouse::click(mouse::kLeft, 2, 40);
    d.s().send(clicks ? click + click : "\r\r");
    ASSERT_TRUE(wait_for_box(d.s(), dialing_box_for(0))) << d.s().screen_dump();
    ASSERT_TRUE(d.modem().wait_for(dial_of(0))) << d.after_init();
    EXPECT_FALSE(d.modem().wait_for("ATH0", 500ms)) << d.after_init();
    EXPECT_TRUE(d.s().contains("< Dialing ......>")) << d.s().screen_dump();
    ASSERT_TRUE(d.hang_up());
    EXPECT_EQ(d.after_init(), dial_of(0) + "ATH0\r") << "one dial, one hang-up";
    EXPECT_TRUE(quit_through_exit_menu(d.s()));
  }
}

// F7 and Enter in one read: the Enter was the dialer's before tvconfig had the terminal, and
// nothing dials when tvconfig (here a script that ends at once) has ended.
TEST(TypedAhead, AKeyTypedWithF7IsDroppedNotDialedAfterTvconfig) {
  ModemDialer d(people(3), 80, "#!/bin/sh\nexit 0\n");
  ASSERT_TRUE(d.ready()) << d.s().screen_dump();
  d.s().send(std::string(key::kF7) + "\r");
  ASSERT_TRUE(d.modem().wait_for("ATZ" + std::string(37, ' ') + "\rATZ"))
      << "the modem started again: " << d.modem().received();
  ASSERT_TRUE(wait_ready(d.s())) << d.s().screen_dump();
  EXPECT_FALSE(d.modem().wait_for("ATD", 500ms)) << d.modem().received();
  EXPECT_FALSE(d.s().contains("< Dialing ......>")) << d.s().screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(d.s()));
}

const std::string kInitBytes = "ATZ" + std::string(37, ' ') + "\r";

// Enter with no modem at COM1: a box names the port, the device and what to do, and no
// dialing box pretends to dial. Once the modem is there, the next Enter finds it: it gets
// the init string, then the dial.
TEST(NoModem, EnterSaysWhyAndFindsAModemPluggedInLater) {
  ScratchFolder place;  // where the modem's link will appear
  const std::string device = (place / "ttyUSB0").string();
  ModemDialer d(people(3), device);
  ASSERT_TRUE(wait_ready(d.s())) << d.s().screen_dump();
  d.s().send(key::kEnter);
  ASSERT_TRUE(d.s().wait_for_text("< No Modem >")) << d.s().screen_dump();
  EXPECT_TRUE(d.s().contains("COM1 is " + device + ",")) << d.s().screen_dump();
  EXPECT_TRUE(d.s().contains("which is not there.")) << d.s().screen_dump();
  EXPECT_TRUE(d.s().contains("Plug the modem in, or set TELVANTO_COM1 to its device.")) << d.s().screen_dump();
  EXPECT_FALSE(d.s().contains("< Dialing ......>"));
  d.s().send("x");
  ASSERT_TRUE(d.s().wait_for_text_gone("< No Modem >")) << d.s().screen_dump();

  std::filesystem::create_symlink(d.modem().path(), device);  // plugged in
  d.s().send(key::kEnter);
  ASSERT_TRUE(wait_for_box(d.s(), dialing_box_for(0))) << d.s().screen_dump();
  ASSERT_TRUE(d.modem().wait_for(kInitBytes + dial_of(0))) << d.modem().received();
  EXPECT_TRUE(d.hang_up());
  EXPECT_TRUE(quit_through_exit_menu(d.s()));
}

// A process that holds a device with a flock until the test ends (or dies with it), under
// the command name it is given.
class DeviceHolder {
 public:
  DeviceHolder(const std::string& device, const char* name) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      ::prctl(PR_SET_NAME, name);
      const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY);
      ::flock(fd, LOCK_EX);
      (void)!::write(ready[1], "!", 1);
      ::pause();
      ::_exit(0);
    }
    char byte = 0;
    (void)!::read(ready[0], &byte, 1);
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~DeviceHolder() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  DeviceHolder(const DeviceHolder&) = delete;
  DeviceHolder& operator=(const DeviceHolder&) = delete;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// A modem another program holds: the box names that program and its process; for
// ModemManager it says how to keep it off the modem.
TEST(NoModem, APortInUseNamesTheProgramHoldingIt) {
  struct Case {
    const char* holder;
    std::string reason, remedy;
  };
  const Case cases[] = {
      {"ModemManager", "which ModemManager holds (ModemManager (process ",
       "Keep ModemManager off it: ID_MM_DEVICE_IGNORE in a udev rule."},
      {"minicom", "which is in use by minicom (process ", "End that program, or set TELVANTO_COM1 to another device."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holder);
    FakeModem modem;
    const DeviceHolder holder(modem.path(), c.holder);
    ASSERT_GT(holder.pid(), 0);
    ModemDialer d(people(3), modem.path());
    ASSERT_TRUE(wait_ready(d.s())) << d.s().screen_dump();
    d.s().send(key::kEnter);
    ASSERT_TRUE(d.s().wait_for_text("< No Modem >")) << d.s().screen_dump();
    EXPECT_TRUE(d.s().contains(c.reason + std::to_string(holder.pid()) + ")")) << d.s().screen_dump();
    EXPECT_TRUE(d.s().contains(c.remedy)) << d.s().screen_dump();
    EXPECT_EQ(modem.received(), "") << "nothing was sent";
    d.s().send("x");
    EXPECT_TRUE(quit_through_exit_menu(d.s()));
  }
}

// A user outside the device's group (here nobody, against a root-owned pseudo-terminal) is
// told to join the dialout group.
TEST(NoModem, PermissionRefusedNamesTheDialoutGroup) {
  if (!std::filesystem::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv (util-linux) is missing";
  FakeModem modem;
  ASSERT_EQ(::chmod(modem.path().c_str(), 0600), 0);
  ModemDialer d(people(3), modem.path(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
  ASSERT_TRUE(wait_ready(d.s())) << d.s().screen_dump();
  d.s().send(key::kEnter);
  ASSERT_TRUE(d.s().wait_for_text("< No Modem >")) << d.s().screen_dump();
  EXPECT_TRUE(d.s().contains("which you may not open.")) << d.s().screen_dump();
  EXPECT_TRUE(d.s().contains("Join the dialout group (then log in again).")) << d.s().screen_dump();
  d.s().send("x");
  EXPECT_TRUE(quit_through_exit_menu(d.s()));
}

// /dev/tty is the terminal the dialer itself runs in, not the system console: the box says
// which, and nothing goes to the screen as modem commands.
TEST(NoModem, DevTtyIsNamedAsTheProgramsOwnTerminal) {
  ModemDialer d(people(3), "/dev/tty");
  ASSERT_TRUE(wait_ready(d.s())) << d.s().screen_dump();
  d.s().send(key::kEnter);
  ASSERT_TRUE(d.s().wait_for_text("< No Modem >")) << d.s().screen_dump();
  EXPECT_TRUE(d.s().contains("COM1 is /dev/tty,")) << d.s().screen_dump();
  EXPECT_TRUE(d.s().contains("which is the terminal this program runs in.")) << d.s().screen_dump();
  EXPECT_FALSE(d.s().contains("system console")) << d.s().screen_dump();
  EXPECT_EQ(d.s().raw_output().find("ATZ"), std::string::npos) << "no init string reached the screen";
  d.s().send("x");
  EXPECT_TRUE(quit_through_exit_menu(d.s()));
}

// The answer shown at the right end of the title bar, blanks trimmed.
std::string title_answer(TerminalSession& s) {
  std::string text = s.text(1, 60, 20);
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// A fax or modem answered: the modem is online and "ATH0" would be data. The hang-up sends
// "+++" with more than a modem's default guard time (S12=50, one second) of silence before
// and after it, measured where the modem reads the line, then "ATH0". The port is set so
// that closing it leaves DTR up.
TEST(HangUp, AfterConnectTheModemIsEscapedWithGuardTimesThenHungUp) {
  ModemDialer d(people(3));
  ASSERT_TRUE(d.ready()) << d.s().screen_dump();
  EXPECT_EQ(d.modem().line().c_cflag & HUPCL, 0u) << "HUPCL off";
  d.modem().answer("\r\nOK\r\n");  // to the init string
  d.s().send(key::kEnter);
  ASSERT_TRUE(d.modem().wait_for(dial_of(0)));
  d.modem().answer("\r\nCONNECT 2400\r\n");
  ASSERT_TRUE(d.s().wait_for([&] { return title_answer(d.s()) == "CONNECT 2400"; })) << d.s().screen_dump();
  EXPECT_NE(d.modem().line().c_cflag & HUPCL, 0u) << "HUPCL on while the call is up";
  const auto key_sent = std::chrono::steady_clock::now();
  d.s().send("x");
  ASSERT_TRUE(d.modem().wait_for("+++ATH0\r")) << d.after_init();
  const std::size_t escape = d.modem().received().find("+++");
  const auto first_plus = d.modem().arrival(escape);
  const auto last_plus = d.modem().arrival(escape + 2);
  const auto hang_up = d.modem().arrival(escape + 3);
  EXPECT_GE(first_plus - std::max(key_sent, d.modem().arrival(escape - 1)), 1200ms) << "silence before the escape";
  EXPECT_LT(last_plus - first_plus, 500ms) << "the three + come together";
  EXPECT_GE(hang_up - last_plus, 1200ms) << "silence after it";
  ASSERT_TRUE(d.s().wait_for_text_gone("< Dialing ......>")) << d.s().screen_dump();
  EXPECT_EQ(d.modem().line().c_cflag & HUPCL, 0u) << "HUPCL off again once the call is hung up";
  EXPECT_EQ(d.after_init(), dial_of(0) + "+++ATH0\r");
  EXPECT_TRUE(d.s().wait_for_text_gone("< Dialing ......>")) << d.s().screen_dump();

  d.s().send(key::kEnter);  // the next call: the modem is in command mode, no escape
  ASSERT_TRUE(d.modem().wait_for(dial_of(0) + "+++ATH0\r" + dial_of(0)));
  d.modem().answer("\r\nNO CARRIER\r\n");
  ASSERT_TRUE(d.s().wait_for([&] { return title_answer(d.s()) == "NO CARRIER"; })) << d.s().screen_dump();
  ASSERT_TRUE(d.hang_up());
  EXPECT_EQ(d.after_init(), dial_of(0) + "+++ATH0\r" + dial_of(0) + "ATH0\r");
  EXPECT_TRUE(quit_through_exit_menu(d.s()));
}

// Numeric answers (V0), other spellings and lower case all show, in words.
TEST(Answers, EveryAnswerShowsInWords) {
  const std::pair<const char*, const char*> answers[] = {
      {"7\r", "BUSY"},
      {"3\r", "NO CARRIER"},
      {"6\r", "NO DIALTONE"},
      {"8\r", "NO ANSWER"},
      {"4\r", "ERROR"},
      {"1\r", "CONNECT"},
      {"0\r", "OK"},
      {"2\r", "RING"},
      {"\r\nNO DIAL TONE\r\n", "NO DIAL TONE"},
      {"\r\nDELAYED\r\n", "DELAYED"},
      {"\r\nBLACKLISTED\r\n", "BLACKLISTED"},
      {"\r\nVOICE\r\n", "VOICE"},
      {"\r\nbusy\r\n", "BUSY"},
  };
  ModemDialer d(people(3));
  ASSERT_TRUE(d.ready()) << d.s().screen_dump();
  d.modem().answer("0\r");  // to the init string
  d.s().send(key::kEnter);
  ASSERT_TRUE(d.modem().wait_for(dial_of(0)));
  for (const auto& [sent, shown] : answers) {
    SCOPED_TRACE(shown);
    d.modem().answer(sent);
    EXPECT_TRUE(d.s().wait_for([&] { return title_answer(d.s()) == shown; })) << d.s().screen_dump();
    d.modem().answer("\r\nERROR\r\n");  // something else, so the next answer shows as a change
    ASSERT_TRUE(d.s().wait_for([&] { return title_answer(d.s()) == "ERROR"; }));
  }
  ASSERT_TRUE(d.hang_up());
  EXPECT_TRUE(quit_through_exit_menu(d.s()));
}

// A modem slow to answer its init string: the dial waits for that "OK", so it is not taken
// for the dial's answer. A modem that never answers it: after a while the title bar says so
// and the dial goes out, and its first answer is the dial's. Where the modem echoes,
// everything after the dial's echo is the dial's.
TEST(Answers, OnlyAnswersAfterTheDialCommandAreTheDials) {
  {
    SCOPED_TRACE("slow init answer");
    ModemDialer d(people(3));
    ASSERT_TRUE(d.ready()) << d.s().screen_dump();
    d.s().send(key::kEnter);
    ASSERT_TRUE(wait_for_box(d.s(), dialing_box_for(0))) << d.s().screen_dump();
    EXPECT_FALSE(d.modem().wait_for("ATD", 500ms)) << "the dial waits for the init's answer";
    d.modem().answer("\r\nOK\r\n");
    ASSERT_TRUE(d.modem().wait_for(dial_of(0)));
    EXPECT_FALSE(d.s().wait_for([&] { return !title_answer(d.s()).empty(); }, 500ms)) << d.s().screen_dump();
    d.modem().answer("\r\nNO ANSWER\r\n");
    EXPECT_TRUE(d.s().wait_for([&] { return title_answer(d.s()) == "NO ANSWER"; })) << d.s().screen_dump();
    ASSERT_TRUE(d.hang_up());
    EXPECT_TRUE(quit_through_exit_menu(d.s()));
  }
  {
    SCOPED_TRACE("the init never answered");
    ModemDialer d(people(3));
    ASSERT_TRUE(d.ready()) << d.s().screen_dump();
    d.s().send(key::kEnter);
    ASSERT_TRUE(d.modem().wait_for(dial_of(0)));
    EXPECT_TRUE(d.s().wait_for([&] { return title_answer(d.s()) == "Init not answered"; })) << d.s().screen_dump();
    d.modem().answer("\r\nBUSY\r\n");
    EXPECT_TRUE(d.s().wait_for([&] { return title_answer(d.s()) == "BUSY"; })) << "the dial's answer\n"
                                                                               << d.s().screen_dump();
    ASSERT_TRUE(d.hang_up());
    EXPECT_TRUE(quit_through_exit_menu(d.s()));
  }
  {
    SCOPED_TRACE("echo of the dial");
    ModemDialer d(people(3));
    ASSERT_TRUE(d.ready()) << d.s().screen_dump();
    d.s().send(key::kEnter);
    ASSERT_TRUE(d.modem().wait_for(dial_of(0)));
    d.modem().answer(dial_of(0) + "\r\nBUSY\r\n");
    EXPECT_TRUE(d.s().wait_for([&] { return title_answer(d.s()) == "BUSY"; })) << d.s().screen_dump();
    ASSERT_TRUE(d.hang_up());
    EXPECT_TRUE(quit_through_exit_menu(d.s()));
  }
}

// The terminal closed (the window, the SSH link) or a signal to end, in the middle of a call:
// the line is hung up before the program ends; online, with the escape first.
TEST(HangUp, AnEndingInTheMiddleOfACallHangsUpFirst) {
  struct Case {
    const char* what;
    bool connected;
    int sig;  // 0: the terminal is closed
  };
  const Case cases[] = {
      {"terminal closed while ringing", false, 0},
      {"terminal closed after CONNECT", true, 0},
      {"SIGTERM while ringing", false, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModemDialer d(people(3));
    ASSERT_TRUE(d.ready()) << d.s().screen_dump();
    d.modem().answer("\r\nOK\r\n");  // to the init string
    d.s().send(key::kEnter);
    ASSERT_TRUE(d.modem().wait_for(dial_of(0)));
    ASSERT_TRUE(wait_for_box(d.s(), dialing_box_for(0))) << d.s().screen_dump();
    if (c.connected) {
      d.modem().answer("\r\nCONNECT 9600\r\n");
      ASSERT_TRUE(d.s().wait_for([&] { return title_answer(d.s()) == "CONNECT 9600"; })) << d.s().screen_dump();
    }
    if (c.sig != 0) d.s().send_signal(c.sig);
    else d.s().hang_up();
    EXPECT_TRUE(d.modem().wait_for("ATH0\r", 5s)) << d.after_init();
    EXPECT_EQ(d.after_init(), dial_of(0) + (c.connected ? "+++ATH0\r" : "ATH0\r"));
    EXPECT_TRUE(d.s().wait_exit(5s).has_value()) << "the program ended";
  }
}

// The program dies in the middle of a call. HUPCL is on, so the kernel drops DTR when the
// port is closed for the last time (here the test holds the line open, so it is still seen
// set); a crash signal also sends the hang-up, with the escape first when online.
TEST(HangUp, ACrashInTheMiddleOfACallLeavesTheLineToBeHungUp) {
  struct Case {
    const char* what;
    bool connected;
    int sig;
    std::string sent;  // after the dial
  };
  const Case cases[] = {
      {"kill -9 while ringing", false, SIGKILL, ""},
      {"SIGSEGV while ringing", false, SIGSEGV, "ATH0\r"},
      {"SIGABRT after CONNECT", true, SIGABRT, "+++ATH0\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModemDialer d(people(3));
    ASSERT_TRUE(d.ready()) << d.s().screen_dump();
    d.modem().answer("\r\nOK\r\n");  // to the init string
    d.s().send(key::kEnter);
    ASSERT_TRUE(d.modem().wait_for(dial_of(0)));
    ASSERT_TRUE(wait_for_box(d.s(), dialing_box_for(0))) << d.s().screen_dump();
    if (c.connected) {
      d.modem().answer("\r\nCONNECT 9600\r\n");
      ASSERT_TRUE(d.s().wait_for([&] { return title_answer(d.s()) == "CONNECT 9600"; })) << d.s().screen_dump();
    }
    d.s().send_signal(c.sig);
    if (!c.sent.empty()) {
      EXPECT_TRUE(d.modem().wait_for(c.sent, 5s)) << d.after_init();
    }
    ASSERT_TRUE(d.s().wait_exit(10s).has_value()) << "the program ended";
    EXPECT_EQ(d.modem().line().c_cflag & HUPCL, HUPCL) << "the last close drops DTR";
    EXPECT_EQ(d.after_init(), dial_of(0) + c.sent);
    if (c.connected) {
      const std::size_t escape = d.modem().received().find("+++");
      ASSERT_NE(escape, std::string::npos);
      EXPECT_GE(d.modem().arrival(escape + 3) - d.modem().arrival(escape + 2), 1200ms) << "the guard time after +++";
    }
  }
}

}  // namespace
