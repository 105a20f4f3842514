// The terminal harness itself, against small shell commands, so that a failing test of
// the programs points at the programs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/terminal_session.h"

namespace {

// The script runs with the scratch folder as its working directory. The tests declare the folder
// before the session, so the session is destroyed first and the folder outlives it.
PtyOptions shell(const ScratchFolder& folder, std::string script) {
  PtyOptions options;
  options.argv = {"/bin/sh", "-c", std::move(script)};
  options.working_dir = folder.path();
  return options;
}

TEST(Harness, ReadsTextColoursBlinkAndScreenModes) {
  ScratchFolder folder;
  // The shell's printf decodes the doubled backslashes. The script enters the alternate screen,
  // hides the cursor, draws row 1 and parks the cursor at row 5, column 7; read then holds that
  // screen until Enter arrives, and the last printf undoes both modes.
  TerminalSession s(shell(folder,
                          "printf '\\033[?1049h\\033[?25l\\033[H"
                          "\\033[31;44mRed\\033[0m \\033[5;93;42mY\\033[0m "
                          "\\033[38;2;170;85;0mB\\033[0m \\033[38;5;12mb\\033[0m "
                          "\\342\\224\\200\\342\\225\\220\\342\\226\\222\\033[5;7H'; "
                          "read x; printf '\\033[?25h\\033[?1049l'"));
  ASSERT_TRUE(s.started());
  ASSERT_TRUE(s.wait_for_text("Red")) << s.screen_dump();
  // The cursor move is the last thing drawn, so row 5 means that the whole first row has arrived.
  // "Red" alone could be seen halfway through the output.
  ASSERT_TRUE(s.wait_for([&] { return s.cursor_row() == 5; })) << s.screen_dump();

  EXPECT_EQ(s.fg(1, 1), 4);  // red is PC 4
  EXPECT_EQ(s.bg(1, 1), 1);  // blue is PC 1
  EXPECT_FALSE(s.blink(1, 1));
  EXPECT_EQ(s.fg(1, 5), 14);  // bright yellow
  EXPECT_EQ(s.bg(1, 5), 2);
  EXPECT_TRUE(s.blink(1, 5));
  EXPECT_EQ(s.fg(1, 7), 6);  // VGA brown in true colour
  EXPECT_EQ(s.fg(1, 9), 9);  // 256-colour index 12 is bright blue
  EXPECT_EQ(s.fg(1, 4), kDefaultColor);
  // CP437 has one byte per cell, so index 10 is column 11, just after the ten cells of "Red Y B b
  // ".
  EXPECT_EQ(s.row_cp437(1).substr(10, 3), "\xC4\xCD\xB1");
  EXPECT_EQ(s.row_text(1).substr(0, 10), "Red Y B b ");
  // Sizes are in UTF-8 bytes: 13 characters and 67 blanks fill 80 cells, but the three line glyphs
  // take three bytes each, which makes 86.
  EXPECT_EQ(s.row_text(1).size(), std::string("Red Y B b ─═▒").size() + 67);
  EXPECT_EQ(s.cursor_column(), 7);
  EXPECT_TRUE(s.alt_screen());
  EXPECT_FALSE(s.cursor_visible());

  // Enter ends the script's read, so the modes are undone and the shell exits.
  s.send(key::kEnter);
  const auto status = s.wait_exit();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  EXPECT_FALSE(s.alt_screen());
  EXPECT_TRUE(s.cursor_visible());
}

TEST(Harness, ReportsExitCodeAndTerminalSettings) {
  struct Case {
    const char* script;
    int code;
    bool restored;
  };
  for (const Case& c :
       {Case{"stty raw -echo; exit 3", 3, false}, Case{"saved=$(stty -g); stty raw -echo; stty \"$saved\"", 0, true}}) {
    SCOPED_TRACE(c.script);
    ScratchFolder folder;
    TerminalSession s(shell(folder, c.script));
    const auto status = s.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, c.code);
    EXPECT_EQ(same_line_discipline(s.initial_termios(), s.current_termios()), c.restored)
        << describe_termios(s.current_termios());
    EXPECT_TRUE(s.initial_termios().c_lflag & ICANON);
    EXPECT_TRUE(s.initial_termios().c_lflag & ECHO);
  }
}

TEST(Harness, TracksPrivateModesToTheEnd) {
  struct Case {
    const char* modes;
    bool mouse_left_on;
  };
  // Reporting counts as on while one of the modes is still set. In the first case 1003 and 1000
  // are reset but 1006 stays; in the third 1006 is reset but 1002 stays; the second resets all
  // three in one sequence.
  for (const Case& c : {Case{"\\033[?1000;1006h\\033[?1003h\\033[?1003l\\033[?1000l", true},
                        Case{"\\033[?1000h\\033[?1003h\\033[?1006h\\033[?1006;1003;1000l", false},
                        Case{"\\033[?1002h\\033[?1006h\\033[?1006l", true}}) {
    SCOPED_TRACE(c.modes);
    ScratchFolder folder;
    TerminalSession s(shell(folder, std::string("printf '") + c.modes + "'"));
    ASSERT_TRUE(s.wait_exit().has_value());
    // This remembers that a mode was set at some time, so it holds even where all are off at the
    // end.
    EXPECT_TRUE(s.mouse_reporting_was_enabled());
    EXPECT_EQ(s.mouse_reporting_on(), c.mouse_left_on);
  }
}

TEST(Harness, SendsKeysAndMouseReportsAsTyped) {
  ScratchFolder folder;
  // Echo goes off before "ready" is printed, so the text awaited below comes from cat -v, which
  // shows ESC as ^[, and not from the terminal's own echo.
  TerminalSession s(shell(folder, "stty -echo; echo ready; head -n 1 | cat -v"));
  ASSERT_TRUE(s.wait_for_text("ready"));
  // The newline completes the line that head waits for. Row 3, column 5 must arrive as 5;3,
  // because the report puts the column first.
  s.send(mouse::press(mouse::kLeft, 3, 5) + mouse::move_to(4, 6) + std::string(key::kF10) + "\n");
  EXPECT_TRUE(s.wait_for_text("^[[<0;5;3M^[[<35;6;4M^[[21~")) << s.screen_dump();
}

TEST(Harness, ResizeSignalsTheProgram) {
  ScratchFolder folder;
  // The trap is set before "ready", so the resize cannot come too early. The loop sleeps in short
  // steps because a shell runs a trap after the current command ends.
  TerminalSession s(shell(folder, "trap 'stty size; exit 0' WINCH; echo ready; while :; do sleep 0.05; done"));
  ASSERT_TRUE(s.wait_for_text("ready"));
  s.resize(30, 100);
  EXPECT_TRUE(s.wait_for_text("30 100")) << s.screen_dump();
  EXPECT_EQ(s.rows(), 30);
  EXPECT_EQ(s.row_text(1).size(), 100u);
}

TEST(Harness, GivesTheProgramItsOwnEnvironmentAndFolder) {
  ScratchFolder folder;
  setenv("COLORTERM", "truecolor", 1);
  const auto out = folder / "out.txt";
  PtyOptions options = shell(folder,
                             "echo \"$TERM|$LANG|$LC_ALL|${COLORTERM-unset}|$(pwd)\"; "
                             "[ -t 1 ] || echo stdout-not-tty; [ -t 0 ] && echo stdin-tty");
  options.stdout_file = out;
  TerminalSession s(std::move(options));
  unsetenv("COLORTERM");
  ASSERT_TRUE(s.wait_exit().has_value());
  EXPECT_EQ(read_file(out),
            "xterm-256color|C.UTF-8|C.UTF-8|unset|" + folder.path().string() + "\nstdout-not-tty\nstdin-tty\n");
}

TEST(Fixtures, ConfigRecordIsLittleEndianAtItsOffsets) {
  TestConfig c;
  // The bytes of these values differ from each other, so a swapped order or a shifted offset shows
  // up.
  c.title_color = 0x0102;
  c.menu_background = 0x04030201;
  // As a 32-bit value -2 is FE FF FF FF, so byte 25 checks that the sign reaches the top byte.
  c.screen_background = -2;
  c.outline_style = 2;
  c.init_string = "ATZ";
  c.reserved = 0x5A;
  const auto bytes = encode_config(c);
  EXPECT_EQ(bytes[2], 0x02);
  EXPECT_EQ(bytes[3], 0x01);
  EXPECT_EQ(bytes[14], 0x01);
  EXPECT_EQ(bytes[17], 0x04);
  EXPECT_EQ(bytes[22], 0xFE);
  EXPECT_EQ(bytes[25], 0xFF);
  EXPECT_EQ(bytes[26], 2);
  // The explicit length 5 takes in the terminating zero at offset 38, which a plain literal would
  // drop.
  EXPECT_EQ(std::string(bytes.begin() + 34, bytes.begin() + 39), std::string("ATDT\0", 5));
  EXPECT_EQ(bytes[39], ' ');
  EXPECT_EQ(bytes[59], 0);
  EXPECT_EQ(std::string(bytes.begin() + 60, bytes.begin() + 64), "ATZ ");
  EXPECT_EQ(bytes[99], ' ');
  EXPECT_EQ(bytes[100], 0);
  EXPECT_EQ(bytes[101], 0x5A);
}

}  // namespace
