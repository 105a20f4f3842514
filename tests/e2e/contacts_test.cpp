// telvanto --import and --export on the real program: the terminal left as it was, the
// summary on standard error, the imported entries on the directory screen, and a
// directory exported and imported into an empty folder with the same names and numbers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"

namespace {

std::string at_column_40(std::string name, std::string_view number) {
  name.resize(39, ' ');
  return name + std::string(number);
}

// Runs the program with these arguments to its end; returns what reached the terminal.
std::string run_to_end(const ScratchFolder& folder, std::vector<std::string> args, int code,
                       std::optional<std::filesystem::path> output = std::nullopt) {
  PtyOptions options = telvanto_options(folder, std::move(args));
  options.stdout_file = std::move(output);
  TerminalSession s(std::move(options));
  EXPECT_TRUE(exited_with(s, code));
  EXPECT_EQ(s.raw_output().find('\x1b'), std::string::npos) << "no control sequence reaches the terminal";
  EXPECT_FALSE(s.alt_screen());
  EXPECT_TRUE(same_line_discipline(s.initial_termios(), s.current_termios()));
  return s.raw_output();
}

TEST(Contacts, ImportedEntriesShowOnTheDirectoryScreen) {
  ScratchFolder folder;
  const TestConfig theme = distinct_theme();
  write_config(folder / "tvconfig.dat", theme);
  write_file(folder / "telvanto.dir", directory_text({"Zimmer, Ruth   555-0190"}));
  write_file(folder / "phone.vcf",
             "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;Hans\r\n"
             "TEL;CELL:+49 170 555 0101\r\nTEL;HOME:030 555 0102\r\nEND:VCARD\r\n"
             "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann Lee\r\nEMAIL:ann@example.org\r\nEND:VCARD\r\n");
  const std::string said = run_to_end(folder, {"--import", "phone.vcf"}, 0);
  EXPECT_EQ(said, "telvanto: added 2 entries to telvanto.dir; skipped 1 contact without a phone number\r\n");

  TerminalSession s(telvanto_options(folder));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  // Expected cells as Unicode code points below 0x100: 0xFC is u-umlaut.
  const std::vector<std::string> shown = {"Zimmer, Ruth   555-0190", at_column_40("M\xFCller, Hans (mobile)", "+49 170 555 0101"),
                                          at_column_40("M\xFCller, Hans (home)", "030 555 0102")};
  EXPECT_TRUE(wait_for_list_view(s, shown, 0, 0, list_colours(theme), highlight_colours(theme))) << s.screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// With no telvanto.dir in the folder, the import makes the user's own directory (HOME is the
// folder here), where the dialer started anywhere finds it.
TEST(Contacts, ExportThenImportIntoAnEmptyFolderKeepsNamesAndNumbers) {
  const std::vector<std::string> entries = {"Abernathy, Clara          (212) 555-0134   work",
                                            "Baker Street Bakery       (617) 555-0112",
                                            "Barnes, Oliver & Ruth     (773) 555-0150"};
  const std::vector<std::string> imported = {at_column_40("Abernathy, Clara", "2125550134"),
                                             at_column_40("Baker Street Bakery", "6175550112"),
                                             at_column_40("Barnes, Oliver & Ruth", "7735550150")};
  for (const char* format : {"vcard", "csv"}) {
    SCOPED_TRACE(format);
    ScratchFolder from;
    ScratchFolder to;
    write_file(from / "telvanto.dir", directory_text(entries));
    EXPECT_EQ(run_to_end(from, {"--export", format}, 0, to / "contacts"), "");
    EXPECT_EQ(read_file(from / "telvanto.dir"), directory_text(entries));
    run_to_end(to, {"--import", "contacts"}, 0);
    EXPECT_EQ(read_file(to / ".local/share/telvanto/telvanto.dir"), directory_text(imported));
    EXPECT_FALSE(std::filesystem::exists(to / "telvanto.dir"));
  }
}

TEST(Contacts, UnknownFormatAndUnreadableFileEndWithAMessage) {
  ScratchFolder folder;
  write_file(folder / "telvanto.dir", directory_text({"Ann 555-0101"}));
  EXPECT_EQ(run_to_end(folder, {"--export", "ldif"}, 2), "telvanto: unknown export format 'ldif': use vcard or csv\r\n");
  EXPECT_EQ(run_to_end(folder, {"--import", "nothing.vcf"}, 1), "telvanto: cannot read nothing.vcf: No such file or directory\r\n");
  EXPECT_EQ(run_to_end(folder, {"--import"}, 2),
            "telvanto: option '--import' needs a value\r\nTry 'telvanto --help' for more information.\r\n");
  EXPECT_EQ(read_file(folder / "telvanto.dir"), directory_text({"Ann 555-0101"}));
}

}  // namespace
