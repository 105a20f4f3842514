// Every way the dialer is made to end gives the terminal back: cooked mode with echo, the
// cursor shown, mouse reporting off, the main screen. A signal sent to end it while the
// directory has unsaved changes leaves them in telvanto.dir.save, never over telvanto.dir;
// a crash writes nothing.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"

namespace {

constexpr const char* kPrlimit = "/usr/bin/prlimit";

// A directory that F8 changes: the people in reverse order.
std::vector<std::string> unsorted() {
  auto lines = people(6);
  std::reverse(lines.begin(), lines.end());
  return lines;
}

// The dialer with a change made (F8) and not saved. No core files: SIGQUIT and the crash
// signals would leave them in the folder.
struct ChangedDialer {
  ScratchFolder folder;
  TestConfig theme = distinct_theme();
  std::string original = directory_text(unsorted());
  std::optional<TerminalSession> session;

  explicit ChangedDialer(const char* binary = TELVANTO_BINARY,
                         std::vector<std::pair<std::string, std::string>> env = {}, bool change = true) {
    write_file(folder / "telvanto.dir", original);
    write_config(folder / "tvconfig.dat", theme);
    PtyOptions options = telvanto_options(folder);
    options.argv = {kPrlimit, "--core=0", binary};
    for (auto& e : env) options.env.push_back(std::move(e));
    session.emplace(std::move(options));
    TerminalSession& s = *session;
    if (!wait_ready(s)) ADD_FAILURE() << s.screen_dump();
    if (!change) return;
    s.send(key::kF8);
    if (!wait_for_list_view(s, people(6), 0, 0, list_colours(theme), highlight_colours(theme))) ADD_FAILURE();
  }
  std::filesystem::path rescue_file() const { return folder / "telvanto.dir.save"; }
};

testing::AssertionResult ended_by(const std::optional<ExitStatus>& status, int sig) {
  if (!status) return testing::AssertionFailure() << "still running";
  if (status->exited)
    return testing::AssertionFailure() << "exited with code " << status->code << ", not by the signal";
  if (status->signal != sig) return testing::AssertionFailure() << "ended by " << strsignal(status->signal);
  return testing::AssertionSuccess();
}

// A crash ends by its signal, or, in a sanitizer build, by the sanitizer's report.
testing::AssertionResult crashed(const std::optional<ExitStatus>& status, int sig) {
  if (status && status->exited && status->code != 0) return testing::AssertionSuccess();
  return ended_by(status, sig);
}

class EndingSignal : public testing::TestWithParam<int> {};

TEST_P(EndingSignal, GivesTheTerminalBackAndKeepsUnsavedChangesBesideTheDirectory) {
  const int sig = GetParam();
  ChangedDialer dialer;
  TerminalSession& s = *dialer.session;
  s.send_signal(sig);
  EXPECT_TRUE(ended_by(s.wait_exit(), sig)) << s.screen_dump();
  EXPECT_TRUE(terminal_restored(s));
  EXPECT_EQ(read_file(dialer.folder / "telvanto.dir"), dialer.original) << "telvanto.dir is never written over";
  EXPECT_EQ(read_file(dialer.rescue_file()), directory_text(people(6)));
  EXPECT_TRUE(s.contains("The unsaved directory was written to telvanto.dir.save.")) << s.screen_dump();
}

std::string signal_name(const testing::TestParamInfo<int>& info) {
  std::string name = sigabbrev_np(info.param) != nullptr ? sigabbrev_np(info.param) : "RT";
  if (info.param >= SIGRTMIN) name = "RT" + std::to_string(info.param - SIGRTMIN);
  return name;
}

INSTANTIATE_TEST_SUITE_P(Sent, EndingSignal,
                         testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                                         SIGPROF, SIGPIPE, SIGXCPU, SIGXFSZ, SIGIO, SIGPWR, SIGSTKFLT, SIGRTMIN,
                                         SIGRTMAX),
                         signal_name);

TEST(Ending, WithNothingUnsavedASignalWritesNothing) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    ChangedDialer dialer(TELVANTO_BINARY, {}, false);
    TerminalSession& s = *dialer.session;
    s.send_signal(sig);
    EXPECT_TRUE(ended_by(s.wait_exit(), sig));
    EXPECT_TRUE(terminal_restored(s));
    EXPECT_FALSE(std::filesystem::exists(dialer.rescue_file()));
    EXPECT_EQ(read_file(dialer.folder / "telvanto.dir"), dialer.original);
  }
}

// Crash signals sent from outside and faults of the program itself: the terminal comes
// back, and nothing is written from a state that may be broken.
TEST(Ending, ACrashGivesTheTerminalBackAndWritesNothing) {
  for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
    SCOPED_TRACE(strsignal(sig));
    ChangedDialer dialer;
    TerminalSession& s = *dialer.session;
    s.send_signal(sig);
    EXPECT_TRUE(crashed(s.wait_exit(), sig)) << s.screen_dump();
    EXPECT_TRUE(terminal_restored(s));
    EXPECT_FALSE(std::filesystem::exists(dialer.rescue_file()));
  }
  struct Fault {
    const char* kind;
    int sig;
  };
  for (const Fault fault : {Fault{"segv", SIGSEGV}, Fault{"abort", SIGABRT}}) {
    SCOPED_TRACE(fault.kind);
    ChangedDialer dialer(FAULTING_TELVANTO_BINARY, {{"TELVANTO_TEST_FAULT", fault.kind}});
    TerminalSession& s = *dialer.session;
    write_file(dialer.folder / "fault-now", "");
    EXPECT_TRUE(crashed(s.wait_exit(), fault.sig)) << s.screen_dump();
    EXPECT_TRUE(terminal_restored(s));
    EXPECT_FALSE(std::filesystem::exists(dialer.rescue_file()));
    EXPECT_EQ(read_file(dialer.folder / "telvanto.dir"), dialer.original);
  }
}

// The terminal window closed while a menu waits for a choice, while an entry is being
// edited, while tvconfig (F7) has the terminal, and while the call timer runs.
TEST(Ending, TheTerminalClosedUnderAMenuAnEditorTvconfigOrTheCallTimerEndsAndKeepsUnsavedChanges) {
  struct Place {
    const char* what;
    std::string_view keys;
    std::function<bool(TerminalSession&)> open;
  };
  const Place places[] = {
      {"the exit menu", key::kF10, [](TerminalSession& s) { return wait_for_box(s, kExitMenu); }},
      {"the entry editor", key::kF2, [](TerminalSession& s) { return s.wait_for([&] { return s.cursor_visible(); }); }},
      {"tvconfig", key::kF7, [](TerminalSession& s) { return s.wait_for_text("Telvanto configuration program."); }},
      {"the call timer", key::kF5, [](TerminalSession& s) { return s.wait_for_text("The time is now"); }},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.what);
    ChangedDialer dialer;
    TerminalSession& s = *dialer.session;
    s.send(place.keys);
    ASSERT_TRUE(place.open(s)) << s.screen_dump();
    s.hang_up();
    const auto status = s.wait_exit();
    ASSERT_TRUE(status.has_value()) << "still running after the hang-up";
    EXPECT_EQ(read_file(dialer.rescue_file()), directory_text(people(6)));
    EXPECT_EQ(read_file(dialer.folder / "telvanto.dir"), dialer.original);
  }
}

// tvconfig made to end by a signal while one of its menus is open: the terminal comes back,
// and tvconfig.dat is as it was.
TEST(Ending, TvconfigEndedByASignalGivesTheTerminalBackAndLeavesItsFile) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT, SIGUSR1}) {
    SCOPED_TRACE(strsignal(sig));
    ScratchFolder folder;
    const std::string original = config_file_text(distinct_theme());
    write_file(folder / "tvconfig.dat", original);
    TerminalSession s(tvconfig_options(folder, {kPrlimit, "--core=0"}));
    ASSERT_TRUE(s.wait_for_text("Telvanto configuration program.")) << s.screen_dump();
    s.send("C");
    s.send(key::kEnter);
    ASSERT_TRUE(s.wait_for_text("Menu background")) << s.screen_dump();
    s.send_signal(sig);
    EXPECT_TRUE(ended_by(s.wait_exit(), sig)) << s.screen_dump();
    EXPECT_TRUE(terminal_restored(s));
    EXPECT_EQ(read_file(folder / "tvconfig.dat"), original);
  }
}

}  // namespace
