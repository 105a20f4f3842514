#pragma once
// Starting the dialer (or the configuration program) in a terminal session and what its
// screen should show: the two bars, the directory list with its highlight bar, boxes and
// menus cell by cell.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/terminal_session.h"

inline constexpr std::string_view kTitleBar = " Telvanto 1.0: Telephone Dialer        ";
inline constexpr std::string_view kKeyBar =
    " F1=Hlp F2=Ed F3=Add F4=Del F5=Log F6=Prn F7=Setup F8=Srt F9=Save F10=Exit";

inline constexpr int kListRows = 23;
inline constexpr int screen_row(int list_row) { return list_row + 2; }

// The dialer, started in the folder with these arguments. Serial ports and the printer
// point into the folder, so no test reaches a device of the machine running it.
PtyOptions telvanto_options(const ScratchFolder& folder, std::vector<std::string> args = {});
// The configuration program, started in the folder; under the wrapper's command (such as
// prlimit or setpriv with their options) when one is given.
PtyOptions tvconfig_options(const ScratchFolder& folder, std::vector<std::string> wrapper = {});

// Title and key bar texts are on the screen.
bool wait_ready(TerminalSession& s);

struct Colours {
  int fg;
  int bg;
};

// A configuration whose every colour differs from the others in its role, so a part
// drawn in the wrong field's colour shows.
TestConfig distinct_theme();
Colours title_colours(const TestConfig& c);
Colours prompt_colours(const TestConfig& c);
Colours list_colours(const TestConfig& c);
Colours highlight_colours(const TestConfig& c);

// Every cell of the row from first to last column in these colours (foreground and
// blink looked at only where a character shows: a blank's foreground is invisible).
testing::AssertionResult cells_have(const TerminalSession& s, int row, int first, int last, Colours colours);

// The 23 list rows show entries[window_top...] (blank rows after the last entry), the bar
// stands on list row bar_row in the highlight colours, every other row in the list colours.
testing::AssertionResult list_view_is(const TerminalSession& s, const std::vector<std::string>& entries, int window_top,
                                      int bar_row, Colours list, Colours highlight);
// The same, waiting for it; on a timeout the last mismatch is the failure.
testing::AssertionResult wait_for_list_view(TerminalSession& s, const std::vector<std::string>& entries, int window_top,
                                            int bar_row, Colours list, Colours highlight);

// What the screen showed at one moment, to compare with later.
struct Snapshot {
  int rows = 0;
  int columns = 0;
  std::vector<CellInfo> cells;
  const CellInfo& at(int row, int column) const {
    return cells[static_cast<std::size_t>((row - 1) * columns + (column - 1))];
  }
};
Snapshot snapshot(const TerminalSession& s);
testing::AssertionResult screen_is(const TerminalSession& s, const Snapshot& expected);

// A message box (choice 0) or pull-down menu (choice 1...) opened at row, column with
// these lines (title, body lines or choices, prompt), in the theme's colours and outline,
// with the shadow over `under` when the theme has it on.
struct Box {
  int row;
  int column;
  std::vector<std::string> lines;
  int choice = 0;
};
testing::AssertionResult box_is(const TerminalSession& s, const Box& box, const TestConfig& theme,
                                const Snapshot& under);
// Waits until the box's title, first line and prompt are in place.
bool wait_for_box(TerminalSession& s, const Box& box);

inline const Box kExitMenu = {10, 28, {"< Exit to DOS >", "Outta here!", "Oops wrong button", "< Telvanto 1.0 >"}, 1};

// The program ended by itself with this exit code.
testing::AssertionResult exited_with(TerminalSession& s, int code);
// F10, then "Outta here!" once the exit menu shows; the program ends with code 0.
testing::AssertionResult quit_through_exit_menu(TerminalSession& s);
// With an unsaved change: F10, "Outta here!", then "Forget it" once the box says the
// directory has changed. The exit itself is the caller's to check.
testing::AssertionResult forget_the_change_on_exit(TerminalSession& s);

// After the program ended: main screen back, mouse reporting off, cursor shown,
// termios as before.
testing::AssertionResult terminal_restored(const TerminalSession& s);
