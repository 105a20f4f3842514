// --help and --version of both programs: text on standard output, exit code 0, the terminal
// and the working folder left exactly as they were; "--" makes an option a file name.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <map>
#include <regex>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"

namespace {

// The map is keyed by bare file name and holds each file's bytes, so two snapshots compare equal
// whatever order the iterator yields. An added, removed or altered file makes them differ;
// timestamps and permissions don't count. It looks only at the folder's top level.
std::map<std::string, std::string> folder_content(const ScratchFolder& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    files[entry.path().filename().string()] = read_file(entry.path());
  }
  return files;
}

TEST(CommandLine, HelpAndVersionPrintAndTouchNothing) {
  struct Case {
    const char* program;
    const char* option;
    std::string_view first_line;
  };
  const Case cases[] = {
      {TELVANTO_BINARY, "--help", "Usage: telvanto [FILE]"},
      {TELVANTO_BINARY, "--version", "telvanto " TELVANTO_VERSION},
      {TVCONFIG_BINARY, "--help", "Usage: tvconfig"},
      {TVCONFIG_BINARY, "--version", "tvconfig " TELVANTO_VERSION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.option);
    // Each option runs twice, because output meant for a terminal could carry control sequences
    // that a redirected run would not show, and the other way round.
    for (const bool to_file : {false, true}) {
      SCOPED_TRACE(to_file ? "standard output is a file" : "standard output is the terminal");
      ScratchFolder folder;
      write_file(folder / "telvanto.dir", directory_text(people(3)));
      write_config(folder / "tvconfig.dat", distinct_theme());
      const auto before = folder_content(folder);
      PtyOptions options = telvanto_options(folder, {c.option});
      // telvanto_options builds the command line with a program in front; replacing that first
      // element lets the same set-up start tvconfig too.
      options.argv.front() = c.program;
      // The output file lies outside the scratch folder, since inside it would turn up as a new
      // file in the comparison with `before`. The process id keeps test processes running side by
      // side apart.
      const auto out = std::filesystem::temp_directory_path() / ("telvanto-cl-" + std::to_string(getpid()));
      if (to_file) options.stdout_file = out;
      TerminalSession s(std::move(options));

      EXPECT_TRUE(exited_with(s, 0));
      const std::string printed = to_file ? read_file(out) : s.raw_output();
      if (to_file) std::filesystem::remove(out);
      // The terminal's line discipline turns each newline into "\r\n", while a file gets the bare
      // "\n". Matching the line end as well means "Usage: tvconfig" must be the whole first line,
      // not just its beginning.
      EXPECT_TRUE(printed.starts_with(std::string(c.first_line) + (to_file ? "\n" : "\r\n"))) << printed;
      EXPECT_EQ(s.raw_output().find('\x1b'), std::string::npos) << "no control sequence reaches the terminal";
      if (to_file) {
        EXPECT_EQ(s.raw_output(), "");
      }
      EXPECT_TRUE(same_line_discipline(s.initial_termios(), s.current_termios()));
      EXPECT_EQ(folder_content(folder), before) << "no file is created or changed";
    }
  }
}

// The two directories differ in length, 4 entries against 9, so the list view tells which file was
// opened.
TEST(CommandLine, AfterDoubleDashAnOptionNameIsTheDirectoryFile) {
  ScratchFolder folder;
  const TestConfig theme = distinct_theme();
  const auto entries = people(4);
  write_file(folder / "--help", directory_text(entries));
  write_file(folder / "telvanto.dir", directory_text(people(9)));
  write_config(folder / "tvconfig.dat", theme);
  TerminalSession s(telvanto_options(folder, {"--", "--help"}));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  EXPECT_TRUE(wait_for_list_view(s, entries, 0, 0, list_colours(theme), highlight_colours(theme)));
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// The help's list of settings holds every TELVANTO_ variable the manual page describes.
TEST(CommandLine, HelpNamesEverySettingOfTheManualPage) {
  const std::string manual = read_file(std::filesystem::path(TELVANTO_SOURCE_DIR) / "man" / "telvanto.1");
  const std::size_t from = manual.find("\n.SH ENVIRONMENT");
  ASSERT_NE(from, std::string::npos);
  // The search starts at from + 1 so that it can't find the same heading again. If ENVIRONMENT is
  // the last section, find returns npos, the length stays larger than the rest, and substr takes
  // everything to the end.
  const std::string environment = manual.substr(from, manual.find("\n.SH ", from + 1) - from);
  ScratchFolder folder;
  PtyOptions options = telvanto_options(folder, {"--help"});
  TerminalSession s(std::move(options));
  ASSERT_TRUE(exited_with(s, 0));
  const std::string help = s.raw_output();
  const std::regex variable("TELVANTO_[A-Z_0-9]+");
  int named = 0;
  // The iterator refers to `environment` and `variable` without copying them, so both must be
  // named objects that outlive the loop. `named` counts occurrences: a variable mentioned twice
  // adds two.
  for (auto it = std::sregex_iterator(environment.begin(), environment.end(), variable); it != std::sregex_iterator();
       ++it, ++named)
    EXPECT_NE(help.find(it->str()), std::string::npos) << it->str() << " is missing from:\n" << help;
  // Without this lower bound the test would pass with nothing checked if the pattern matched
  // nowhere in the section.
  EXPECT_GE(named, 6) << "the manual page's variables were found";
}

}  // namespace
