// What the terminal can do: its terminfo entry decides where there is one (entries compiled
// by tic for the test), the names of a few terminals only where there is none; COLORTERM,
// NO_COLOR, TMUX and the locale on top.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/terminal_caps.h"
#include "tests/support/scratch_folder.h"

namespace {

using Color = TerminalCaps::Color;

// Sets environment variables for one test and puts the old values back.
class EnvironmentGuard {
 public:
  // A null value unsets the variable. Setting one name twice is fine, because the destructor still
  // goes back to the value from before the first call.
  void set(const char* name, const char* value) {
    // Only the first call for a name may save; a second would store the test's own value as the
    // old one.
    if (!saved_.contains(name)) {
      // The text is copied into a string because a later setenv or unsetenv may invalidate the
      // pointer getenv returned.
      const char* old = std::getenv(name);
      saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvironmentGuard() {
    for (const auto& [name, value] : saved_) {
      // A variable that was set but empty comes back empty, and one that was absent is removed
      // again.
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

 private:
  // nullopt stands for a variable that was not set at all.
  std::map<std::string, std::optional<std::string>> saved_;
};

// An entry that was found. The cases pass -1 for colors when the entry names no colours; cup is
// false just for a terminal that cannot place its cursor.
TerminfoAbilities entry(int colors, bool bce, bool alternate, bool cup = true) {
  return TerminfoAbilities{
      .found = true, .colors = colors, .back_color_erase = bce, .cursor_address = cup, .alternate_screen = alternate};
}

TEST(TerminalCaps, TheEntryDecidesAndTheNamesOnlyWhereThereIsNone) {
  // The lookup that found nothing, so the rows using it exercise the rules by name.
  const TerminfoAbilities none{};
  struct Case {
    const char* term;
    TerminfoAbilities found;
    const char* colorterm;
    const char* tmux;
    Color color;
    bool bce, alternate, screen, mouse;
  };
  // Neighbouring rows differ in one input to isolate a rule. With an entry, 256 colours give
  // Ansi16 until COLORTERM raises them to TrueColor, but -1 stays Mono even with 24bit. TMUX turns
  // erase_keeps_background on for screen, whose entry denies it. Mouse is false for linux with or
  // without an entry.
  const std::vector<Case> cases = {
      // An entry says it, whatever the name.
      {"xterm-256color", entry(256, true, true), "", "", Color::Ansi16, true, true, true, true},
      {"xterm-256color", entry(256, true, true), "truecolor", "", Color::TrueColor, true, true, true, true},
      {"xterm", entry(8, true, true), "", "", Color::Ansi8, true, true, true, true},
      {"vt220", entry(-1, false, false), "", "", Color::Mono, false, false, true, true},
      {"xterm-mono", entry(-1, false, true), "24bit", "", Color::Mono, false, true, true, true},
      {"linux", entry(256, true, true), "", "", Color::Ansi16, true, true, true, false},
      {"screen", entry(8, false, true), "", "", Color::Ansi8, false, true, true, true},
      {"screen", entry(8, false, true), "", "/tmp/tmux-0/default,1,0", Color::Ansi8, true, true, true, true},
      {"dumb", entry(-1, false, false, false), "", "", Color::Mono, false, false, false, true},
      // No entry: the names.
      {"xterm-256color", none, "", "", Color::Ansi16, true, true, true, true},
      {"xterm-256color", none, "24bit", "", Color::TrueColor, true, true, true, true},
      {"linux", none, "", "", Color::Ansi8, true, false, true, false},
      {"vt220", none, "", "", Color::Ansi8, true, false, true, true},
      {"xterm-mono", none, "truecolor", "", Color::Mono, true, true, true, true},
      {"vt52", none, "", "", Color::Mono, true, true, true, true},
      {"screen", none, "", "", Color::Ansi16, false, true, true, true},
      {"screen-256color", none, "", "/tmp/tmux-0/default,1,0", Color::Ansi16, true, true, true, true},
      {"dumb", none, "", "", Color::Ansi16, true, true, false, true},
      {"", none, "", "", Color::Ansi16, true, true, false, true},
  };
  for (const Case& c : cases) {
    const TerminalCaps caps = terminal_caps_of({.term = c.term, .colorterm = c.colorterm, .tmux = c.tmux}, c.found);
    const std::string what = std::string(c.term) + (c.found.found ? " (entry) " : " (no entry) ") + c.colorterm;
    EXPECT_EQ(caps.color, c.color) << what;
    EXPECT_EQ(caps.erase_keeps_background, c.bce) << what;
    EXPECT_EQ(caps.alternate_screen, c.alternate) << what;
    EXPECT_EQ(caps.screen, c.screen) << what;
    EXPECT_EQ(caps.mouse, c.mouse) << what;
  }
  // NO_COLOR wins over an entry with 256 colours, which would otherwise give Ansi16.
  const TerminalCaps no_color = terminal_caps_of({.term = "xterm-256color", .no_color = "1"}, entry(256, true, true));
  EXPECT_EQ(no_color.color, Color::Mono) << "NO_COLOR";
}

// Entries as tic compiles them, found through TERMINFO: a 256-colour terminal that moves rows
// itself, an 8-colour one without an alternate screen or back-colour erase, one of 16 million
// colours (tic writes 32-bit numbers), and a teletype.
TEST(TerminalCaps, CompiledEntriesAreReadThroughTerminfo) {
  ScratchFolder folder;
  ASSERT_TRUE(folder.made());
  // In terminfo source a name line starts in the first column and its capabilities are indented,
  // hence the tabs. The doubled backslashes leave \E for tic to read as escape.
  const std::string source =
      "tvtest-256|256 colours,\n"
      "\tbce, colors#256, cup=\\E[%i%p1%d;%p2%dH, smcup=\\E[?1049h, rmcup=\\E[?1049l,\n"
      "\tcsr=\\E[%i%p1%d;%p2%dr, ind=\\n, ri=\\EM, dl1=\\E[M, il1=\\E[L, dl=\\E[%p1%dM, il=\\E[%p1%dL,\n"
      "tvtest-8|8 colours,\n"
      "\tcolors#8, cup=\\E[%i%p1%d;%p2%dH, dl1=\\E[M, il1=\\E[L,\n"
      "tvtest-direct|16 million colours,\n"
      "\tbce, colors#0x1000000, cup=\\E[%i%p1%d;%p2%dH, smcup=\\E[?1049h, rmcup=\\E[?1049l,\n"
      "tvtest-tty|a teletype,\n"
      "\tam,\n";
  ASSERT_TRUE(write_file(folder / "test.src", source));
  // The quotes keep a path with spaces in one shell word.
  const std::string compile = "tic -o '" + folder.path().string() + "' '" + (folder / "test.src").string() + "'";
  // Without the compiled entries the rows below would test nothing useful, so a failing tic ends
  // the test here.
  ASSERT_EQ(std::system(compile.c_str()), 0) << compile;
  struct Case {
    const char* term;
    Color color;
    bool bce, alternate, screen, region, lines, counts;
  };
  // The first entry has csr and both forms of dl and il, so region, lines and counts hold. The
  // second has just dl1 and il1: lines without counts. The third has none of these, and its
  // 16777216 colours still give Ansi16 while COLORTERM is unset. The last lacks cup, so screen is
  // false.
  for (const Case& c : {Case{"tvtest-256", Color::Ansi16, true, true, true, true, true, true},
                        Case{"tvtest-8", Color::Ansi8, false, false, true, false, true, false},
                        Case{"tvtest-direct", Color::Ansi16, true, true, true, false, false, false},
                        Case{"tvtest-tty", Color::Mono, false, false, false, false, false, false}}) {
    // Made anew for each row, so the environment is restored before the next one starts.
    EnvironmentGuard env;
    env.set("TERMINFO", folder.path().c_str());
    env.set("TERM", c.term);
    // These three are unset because values inherited from the developer's terminal would change
    // the results: COLORTERM could turn Ansi16 into TrueColor, and NO_COLOR would give Mono.
    env.set("COLORTERM", nullptr);
    env.set("NO_COLOR", nullptr);
    env.set("TMUX", nullptr);
    const TerminalCaps caps = terminal_caps_from_environment();
    EXPECT_EQ(caps.color, c.color) << c.term;
    EXPECT_EQ(caps.erase_keeps_background, c.bce) << c.term;
    EXPECT_EQ(caps.alternate_screen, c.alternate) << c.term;
    EXPECT_EQ(caps.screen, c.screen) << c.term;
    EXPECT_EQ(caps.scroll_region, c.region) << c.term;
    EXPECT_EQ(caps.delete_insert_line, c.lines) << c.term;
    EXPECT_EQ(caps.line_counts, c.counts) << c.term;
  }
}

TEST(TerminalCaps, TheLocaleSaysWhetherItSpeaksUtf8) {
  struct LocaleCase {
    const char* lc_all;
    bool utf8;
  };
  // The last one is not installed: its name still tells what the terminal speaks.
  for (const LocaleCase c : {LocaleCase{"C", false}, LocaleCase{"C.UTF-8", true}, LocaleCase{"xx_YY.UTF-8", true}}) {
    EnvironmentGuard env;
    // LC_ALL overrides LC_CTYPE and LANG, so the machine's own locale settings do not matter here.
    env.set("LC_ALL", c.lc_all);
    EXPECT_EQ(terminal_caps_from_environment().utf8, c.utf8) << c.lc_all;
  }
}

}  // namespace
