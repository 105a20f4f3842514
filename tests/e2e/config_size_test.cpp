// A tvconfig.dat that is not exactly one record long (empty, cut short, one byte too many)
// is no record: both programs start as they do when the file is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"

namespace {

constexpr Colours kDefaultList = {7, 1};  // light grey on blue

struct Program {
  const char* name;
  PtyOptions (*options)(const ScratchFolder&);
  std::string_view ready_text;
};

PtyOptions dialer_in(const ScratchFolder& folder) { return telvanto_options(folder); }
PtyOptions tvconfig_in(const ScratchFolder& folder) { return tvconfig_options(folder); }

// The screen a program settles on in a folder with five entries and `config` as
// tvconfig.dat (none when absent). Empty when it never starts.
std::optional<Snapshot> settled_screen(const Program& program, const std::optional<std::string>& config) {
  ScratchFolder folder;
  write_file(folder / "telvanto.dir", directory_text(people(5)));
  if (config) write_file(folder / "tvconfig.dat", *config);
  TerminalSession s(program.options(folder));
  if (!s.wait_for_text(program.ready_text) || !s.wait_for_text_gone("can't find")) {
    ADD_FAILURE() << program.name << " never shows its screen\n" << s.screen_dump();
    return std::nullopt;
  }
  s.pump(std::chrono::milliseconds(200));
  Snapshot settled = snapshot(s);
  s.send_signal(SIGTERM);
  s.wait_exit();
  return settled;
}

TEST(ConfigFileSize, AFileOfAnyOtherSizeThanOneRecordGivesTheDefaultsOfAMissingOne) {
  const std::string record = config_file_text(distinct_theme());
  const std::vector<std::pair<const char*, std::string>> wrong_sizes = {
      {"empty", ""},
      {"cut after the colours", record.substr(0, 26)},
      {"one byte short", record.substr(0, record.size() - 1)},
      {"one byte too many", record + '\0'},
  };
  const Program programs[] = {{"telvanto", dialer_in, kKeyBar},
                              {"tvconfig", tvconfig_in, "Telvanto configuration program."}};
  for (const Program& program : programs) {
    SCOPED_TRACE(program.name);
    const std::optional<Snapshot> missing = settled_screen(program, std::nullopt);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->at(24, 70).fg, kDefaultList.fg);
    EXPECT_EQ(missing->at(24, 70).bg, kDefaultList.bg);
    for (const auto& [what, bytes] : wrong_sizes) {
      SCOPED_TRACE(what);
      const std::optional<Snapshot> wrong = settled_screen(program, bytes);
      ASSERT_TRUE(wrong.has_value());
      EXPECT_EQ(wrong->cells.size(), missing->cells.size());
      for (int row = 1; row <= missing->rows; ++row)
        for (int column = 1; column <= missing->columns; ++column) {
          const CellInfo& a = wrong->at(row, column);
          const CellInfo& b = missing->at(row, column);
          if (a.ch != b.ch || a.fg != b.fg || a.bg != b.bg) {
            ADD_FAILURE() << "row " << row << " column " << column << " shows " << a.fg << " on " << a.bg
                          << ", without a file " << b.fg << " on " << b.bg;
            row = missing->rows;
            break;
          }
        }
    }
  }
}

}  // namespace
