// Ctrl-Z and Ctrl-C, which a terminal in raw mode sends as bytes: Ctrl-Z stops the program
// as in any terminal (the shell gets the terminal and what is typed, `fg` brings the screen
// back), Ctrl-C asks the way out: the dialer's exit question, tvconfig's Quit menu.
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/processes.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"

namespace {

constexpr std::string_view kCtrlC = "\x03";
constexpr std::string_view kCtrlZ = "\x1a";
constexpr std::string_view kBottomLine = "Telvanto configuration program.";

bool shell_printed(const TerminalSession& s, std::string_view line) {
  for (int row = 1; row <= s.rows(); ++row)
    if (s.row_text(row).starts_with(line)) return true;
  return false;
}

// The dialer on five entries, started by an interactive shell, which has job control.
struct ShellDialer {
  ScratchFolder folder;
  TestConfig theme = distinct_theme();
  std::optional<TerminalSession> session;
  pid_t dialer = 0;

  ShellDialer() {
    write_file(folder / "telvanto.dir", directory_text(people(5)));
    write_config(folder / "tvconfig.dat", theme);
    PtyOptions options = telvanto_options(folder);
    options.argv = {"/bin/bash", "--norc", "--noprofile", "-i"};
    options.env.emplace_back("PATH", (folder / "no-programs").string() + ":/usr/bin:/bin");
    session.emplace(std::move(options));
    session->send(std::string(TELVANTO_BINARY) + "\r");
    if (!wait_ready(*session)) ADD_FAILURE() << session->screen_dump();
    const std::vector<pid_t> started = children_of(session->pid());
    if (started.size() == 1) dialer = started.front();
    else ADD_FAILURE() << "the shell runs " << started.size() << " programs";
  }
  testing::AssertionResult list_shows(int bar_row) {
    return wait_for_list_view(*session, people(5), 0, bar_row, list_colours(theme), highlight_colours(theme));
  }
};

// Stopped, the terminal is the shell's: main screen, mouse off, and what is typed goes to
// the shell (here "echo", whose letters would move the dialer's bar to Elsworthy).
testing::AssertionResult stopped_and_shell_has_the_terminal(TerminalSession& s, const std::vector<pid_t>& programs) {
  for (const pid_t pid : programs)
    if (!wait_state(pid, 'T')) return testing::AssertionFailure() << "process " << pid << " is not stopped";
  if (!s.wait_for([&] { return !s.alt_screen() && !s.mouse_reporting_on(); }))
    return testing::AssertionFailure() << "the terminal was not given back\n" << s.screen_dump();
  s.send("echo the-shell-has-it\r");
  if (!s.wait_for([&] { return shell_printed(s, "the-shell-has-it"); }))
    return testing::AssertionFailure() << "the shell did not get the keys\n" << s.screen_dump();
  s.send("fg\r");
  return testing::AssertionSuccess();
}

TEST(Suspend, CtrlZStopsTheDialerAndFgBringsItBackRepainted) {
  ShellDialer d;
  ASSERT_NE(d.dialer, 0);
  TerminalSession& s = *d.session;
  s.send(key::kDown);
  ASSERT_TRUE(d.list_shows(1));
  s.send(kCtrlZ);
  ASSERT_TRUE(stopped_and_shell_has_the_terminal(s, {d.dialer}));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  EXPECT_TRUE(d.list_shows(1)) << "the screen painted anew, the bar where it was";
  EXPECT_TRUE(s.alt_screen());
  EXPECT_TRUE(s.mouse_reporting_on());
  s.send(key::kDown);
  EXPECT_TRUE(d.list_shows(2)) << "keys reach the dialer again";

  s.send(key::kF10);
  ASSERT_TRUE(wait_for_box(s, kExitMenu)) << s.screen_dump();
  s.send(key::kEnter);
  EXPECT_TRUE(wait_gone(d.dialer)) << "the dialer did not end";
  s.send("exit\r");
  EXPECT_TRUE(s.wait_exit());
}

// tvconfig, started with F7, stops together with the dialer waiting for it; both go on.
TEST(Suspend, CtrlZInTvconfigStopsBothProgramsAndFgBringsTvconfigBack) {
  ShellDialer d;
  ASSERT_NE(d.dialer, 0);
  TerminalSession& s = *d.session;
  s.send(key::kF7);
  ASSERT_TRUE(s.wait_for_text(kBottomLine)) << s.screen_dump();
  const std::vector<pid_t> tvconfig = children_of(d.dialer);
  ASSERT_EQ(tvconfig.size(), 1u);
  s.send(kCtrlZ);
  ASSERT_TRUE(stopped_and_shell_has_the_terminal(s, {d.dialer, tvconfig.front()}));
  ASSERT_TRUE(s.wait_for([&] {
    return s.alt_screen() && s.contains(kBottomLine) && s.contains("< Configuring Telvanto >");
  })) << s.screen_dump();
  s.send("Q");
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text("Quit(without saving)")) << s.screen_dump();
  s.send(key::kDown);
  s.send(key::kEnter);
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  EXPECT_TRUE(d.list_shows(0)) << "the dialer takes the terminal back after tvconfig";
  EXPECT_EQ(read_file(d.folder / "tvconfig.dat"), config_file_text(d.theme));
  s.send(kCtrlC);
  ASSERT_TRUE(wait_for_box(s, kExitMenu)) << s.screen_dump();
  s.send(key::kEnter);
  EXPECT_TRUE(wait_gone(d.dialer)) << "the dialer did not end";
  s.send("exit\r");
  EXPECT_TRUE(s.wait_exit());
}

// Run straight in a terminal of its own, as a window runs it without a shell, nothing could
// continue the dialer: the kernel drops the stop, and the dialer keeps its screen.
TEST(Suspend, WithoutAShellToContinueItCtrlZLeavesTheDialerOnItsScreen) {
  ScratchFolder folder;
  const TestConfig theme = distinct_theme();
  write_file(folder / "telvanto.dir", directory_text(people(5)));
  write_config(folder / "tvconfig.dat", theme);
  TerminalSession s(telvanto_options(folder));
  ASSERT_TRUE(wait_for_list_view(s, people(5), 0, 0, list_colours(theme), highlight_colours(theme)));
  s.send(kCtrlZ);
  s.send(key::kDown);
  EXPECT_TRUE(wait_for_list_view(s, people(5), 0, 1, list_colours(theme), highlight_colours(theme)));
  EXPECT_TRUE(s.alt_screen());
  EXPECT_TRUE(s.mouse_reporting_on());
  EXPECT_FALSE(s.current_termios().c_lflag & ICANON) << "the terminal is still in the dialer's raw mode";
  EXPECT_TRUE(quit_through_exit_menu(s));
  EXPECT_TRUE(terminal_restored(s));
}

TEST(Interrupt, CtrlCAsksTheDialersExitQuestionAndOpensTvconfigsQuitMenu) {
  {
    SCOPED_TRACE("telvanto");
    ScratchFolder folder;
    const TestConfig theme = distinct_theme();
    write_file(folder / "telvanto.dir", directory_text(people(5)));
    write_config(folder / "tvconfig.dat", theme);
    TerminalSession s(telvanto_options(folder));
    ASSERT_TRUE(wait_for_list_view(s, people(5), 0, 0, list_colours(theme), highlight_colours(theme)));
    const Snapshot before = snapshot(s);
    s.send(kCtrlC);
    ASSERT_TRUE(wait_for_box(s, kExitMenu)) << s.screen_dump();
    EXPECT_TRUE(box_is(s, kExitMenu, theme, before));
    s.send(key::kDown);  // "Oops wrong button"
    s.send(key::kEnter);
    EXPECT_TRUE(s.wait_for([&] { return static_cast<bool>(screen_is(s, before)); })) << s.screen_dump();
    s.send(kCtrlC);
    ASSERT_TRUE(wait_for_box(s, kExitMenu)) << s.screen_dump();
    s.send(key::kEnter);
    EXPECT_TRUE(exited_with(s, 0));
    EXPECT_TRUE(terminal_restored(s));
  }
  {
    SCOPED_TRACE("tvconfig");
    ScratchFolder folder;
    const std::string stored = config_file_text(distinct_theme());
    write_file(folder / "tvconfig.dat", stored);
    TerminalSession s(tvconfig_options(folder));
    ASSERT_TRUE(s.wait_for_text(kBottomLine)) << s.screen_dump();
    s.send(kCtrlC);
    ASSERT_TRUE(s.wait_for([&] { return s.text(3, 35, 21) == "Save changes and quit"; })) << s.screen_dump();
    s.send(key::kDown);
    s.send(key::kEnter);
    EXPECT_TRUE(exited_with(s, 0));
    EXPECT_TRUE(terminal_restored(s));
    EXPECT_EQ(read_file(folder / "tvconfig.dat"), stored);
  }
}

}  // namespace
