// Names as their owners wrote them: characters the PC lacks kept through editing, the save,
// printing and the call log; UTF-8 typed where the locale does not say UTF-8; an all-ASCII
// directory that gets an accent in a UTF-8 locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"

namespace {

constexpr std::string_view kCtrlLeft = "\x1b[1;5D";
constexpr std::string_view kCtrlRight = "\x1b[1;5C";
constexpr std::string_view kIns = "\x1b[2~";
constexpr std::string_view kDel = "\x1b[3~";

// telvanto on its own telvanto.dir in a fresh folder, in the given locale.
struct Session {
  ScratchFolder folder;
  std::unique_ptr<TerminalSession> terminal;
  explicit Session(std::string_view directory, std::string_view locale = "C.UTF-8") {
    write_file(folder / "telvanto.dir", directory);
    write_config(folder / "tvconfig.dat", distinct_theme());
    PtyOptions options = telvanto_options(folder);
    options.env.emplace_back("LANG", locale);
    options.env.emplace_back("LC_ALL", locale);
    terminal = std::make_unique<TerminalSession>(std::move(options));
  }
  TerminalSession& s() { return *terminal; }
  std::string file() const { return read_file(folder / "telvanto.dir"); }
};

// F2 or F3, then the editor's cursor: keys typed before the editor opens are discarded.
testing::AssertionResult open_editor(TerminalSession& s, std::string_view f_key) {
  s.send(f_key);
  if (!s.wait_for([&] { return s.cursor_visible(); })) return testing::AssertionFailure() << s.screen_dump();
  return testing::AssertionSuccess();
}

// Ends an edit with Enter and keeps it once the question shows.
testing::AssertionResult keep_edit(TerminalSession& s) {
  s.send(key::kEnter);
  if (!s.wait_for_text("Yes, Keep Changes")) return testing::AssertionFailure() << "no keep menu\n" << s.screen_dump();
  s.send(key::kEnter);
  if (!s.wait_for_text_gone("Yes, Keep Changes")) return testing::AssertionFailure() << s.screen_dump();
  return testing::AssertionSuccess();
}

testing::AssertionResult save_with_f9(TerminalSession& s) {
  s.send(key::kF9);
  if (!s.wait_for_text("Saving Changes To File")) return testing::AssertionFailure() << s.screen_dump();
  if (!s.wait_for_text_gone("Saving Changes To File")) return testing::AssertionFailure() << s.screen_dump();
  return testing::AssertionSuccess();
}

// Bytes padded with blanks to 80 characters (not bytes) and a line feed, as printed.
std::string printed_line(std::string_view utf8) {
  const auto characters =
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  return std::string(utf8) + std::string(static_cast<std::size_t>(80 - characters), ' ') + "\n";
}

// Every edit moves, keeps or drops the characters behind the placeholder cells with their
// cells: typing after them, inserting before them, a word move and Del pulling one left,
// overwriting one; then the save, printing and the call log write them back.
TEST(WrittenNames, CharactersThePcLacksTravelWithTheirCells) {
  Session d("王小明   (010) 5555-1234\nZoë 😀 Smith 555-0101\n李四 555-0102\n");
  TerminalSession& s = d.s();
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  ASSERT_EQ(s.text(screen_row(0), 1, 4), "■■■ ") << s.screen_dump();

  ASSERT_TRUE(open_editor(s, key::kF2));
  s.send(std::string(key::kEnd) + " w");
  ASSERT_TRUE(keep_edit(s));

  s.send(key::kDown);
  ASSERT_TRUE(open_editor(s, key::kF2));
  // "Dr " in front; Ctrl-Right twice to "Smith", overwritten; back two words to the
  // placeholder and Del on the blank before it.
  s.send(std::string("Dr ") + std::string(kCtrlRight) + std::string(kCtrlRight) + std::string(kIns) + "Jones" +
         std::string(kCtrlLeft) + std::string(kCtrlLeft) + std::string(key::kLeft) + std::string(kDel));
  ASSERT_TRUE(s.wait_for([&] { return s.text(screen_row(1), 1, 22) == "Dr Zoë■ Jones 555-0101"; })) << s.screen_dump();
  ASSERT_TRUE(keep_edit(s));

  s.send(key::kDown);
  ASSERT_TRUE(open_editor(s, key::kF2));
  s.send(std::string(kIns) + "X" + std::string(kDel));  // 李 overwritten, 四 deleted
  ASSERT_TRUE(s.wait_for([&] { return s.text(screen_row(2), 1, 11) == "X 555-0102 "; })) << s.screen_dump();
  ASSERT_TRUE(keep_edit(s));

  ASSERT_TRUE(save_with_f9(s));
  EXPECT_EQ(d.file(), "王小明   (010) 5555-1234 w\nDr Zoë😀 Jones 555-0101\nX 555-0102\n");

  s.send(key::kF6);
  const std::filesystem::path out = printer_file(d.folder.path());
  const std::string expected_print =
      printed_line("王小明   (010) 5555-1234 w") + printed_line("Dr Zoë😀 Jones 555-0101") + printed_line("X 555-0102");
  EXPECT_TRUE(
      s.wait_for([&] { return std::filesystem::exists(out) && read_file(out).size() >= expected_print.size(); }));
  EXPECT_EQ(read_file(out), expected_print);

  s.send(key::kHome);
  s.send(key::kF5);
  ASSERT_TRUE(s.wait_for_text("The time is now")) << s.screen_dump();
  s.send("x");  // stops the clock
  ASSERT_TRUE(
      s.wait_for([&] { return read_file(d.folder / "telvanto.log").find("Time elapsed") != std::string::npos; }));
  s.send("y");
  ASSERT_TRUE(s.wait_for_text_gone("<Time Log>")) << s.screen_dump();
  const std::string log = read_file(d.folder / "telvanto.log");
  EXPECT_NE(log.find("\nCalled:王小明   () - w" + std::string(16, ' ') + " Time Start: "), std::string::npos) << log;
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// Undo after deleting a placeholder puts the entry back with its character, and a
// character CP437 lacks typed into the editor beeps and leaves the field as it was.
TEST(WrittenNames, UndoKeepsTheCharactersAndTypingOneThePcLacksBeeps) {
  Session d("王小明 555-0100\n");
  TerminalSession& s = d.s();
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  ASSERT_TRUE(open_editor(s, key::kF2));
  s.send(kDel);
  ASSERT_TRUE(s.wait_for([&] { return s.text(screen_row(0), 1, 3) == "■■ "; })) << s.screen_dump();
  const std::size_t mark = s.raw_output().size();
  s.send("ж");
  ASSERT_TRUE(s.wait_for([&] {
    return std::find(s.raw_output().begin() + static_cast<std::ptrdiff_t>(mark), s.raw_output().end(), '\a') !=
           s.raw_output().end();
  })) << "no beep";
  s.send("a");
  ASSERT_TRUE(s.wait_for([&] { return s.text(screen_row(0), 1, 4) == "a■■ "; })) << "nothing was typed for the beep\n"
                                                                                 << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text("Oops, Undo Changes")) << s.screen_dump();
  s.send(std::string(key::kDown) + std::string(key::kEnter));
  ASSERT_TRUE(s.wait_for_text_gone("Oops, Undo Changes")) << s.screen_dump();
  s.send(key::kF8);  // a change to save, the entry untouched
  ASSERT_TRUE(save_with_f9(s));
  EXPECT_EQ(d.file(), "王小明 555-0100\n");
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// Over SSH with LANG=C the terminal still sends UTF-8: what forms valid UTF-8 is read as
// UTF-8, and single ISO 8859-1 bytes go on meaning their letters, also one that looks like
// the start of a UTF-8 sequence and comes alone.
TEST(WrittenNames, Utf8TypedInTheCLocale) {
  Session d("Adams 555-0100\n", "C");
  TerminalSession& s = d.s();
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  ASSERT_TRUE(open_editor(s, key::kF3));
  s.send("\xC3\xA9 \xC3\xBC \xE9\xFC ");  // é ü in UTF-8, then é ü in ISO 8859-1
  ASSERT_TRUE(s.wait_for([&] { return s.cursor_column() == 8; })) << s.screen_dump();
  s.send("\xE9");
  ASSERT_TRUE(s.wait_for([&] { return s.cursor_column() == 9; })) << "a lone ISO 8859-1 é\n" << s.screen_dump();
  s.send(" 555");
  ASSERT_TRUE(s.wait_for([&] { return s.cursor_column() == 13; })) << s.screen_dump();
  ASSERT_TRUE(keep_edit(s));
  ASSERT_TRUE(save_with_f9(s));
  EXPECT_EQ(d.file(), "\x82 \x81 \x82\x81 \x82 555\nAdams 555-0100\n") << "CP437, as the file was not UTF-8";
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// In a UTF-8 locale an all-ASCII directory takes a typed accent as UTF-8, so the file stays
// readable to every other tool; a file that already holds CP437 bytes keeps to CP437.
TEST(WrittenNames, AnAsciiDirectoryInAUtf8LocaleIsSavedAsUtf8) {
  struct Case {
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"Adams 555-0100\n", "Zoé 555-0199\nAdams 555-0100\n"},
      {"M\x81ller 555-0100\n", "Zo\x82 555-0199\nM\x81ller 555-0100\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    Session d(c.before);
    TerminalSession& s = d.s();
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    ASSERT_TRUE(open_editor(s, key::kF3));
    s.send("Zoé 555-0199");
    ASSERT_TRUE(s.wait_for([&] { return s.text(screen_row(0), 1, 13) == "Zoé 555-0199 "; })) << s.screen_dump();
    ASSERT_TRUE(keep_edit(s));
    ASSERT_TRUE(save_with_f9(s));
    EXPECT_EQ(d.file(), c.after);
    EXPECT_TRUE(quit_through_exit_menu(s));
  }
}

}  // namespace
