#pragma once
// What the terminal can do, decided in one place: TERM's compiled terminfo entry first, the
// names of a few terminals only where no entry is found; then COLORTERM, NO_COLOR, TMUX and
// the locale. The renderer and the terminal take these as they are given.
#include <cstdint>
#include <string_view>

#include "platform/host/cell_memory.h"
#include "platform/terminal/terminfo.h"

struct TerminalCaps {
  enum class Color : std::uint8_t { Mono, Ansi8, Ansi16, TrueColor };
  bool screen = true;  // a screen the cursor can be put anywhere on (not a dumb teletype)
  Color color = Color::Ansi16;
  bool utf8 = true;                    // else DEC line drawing and ASCII stand-ins
  bool erase_keeps_background = true;  // back-colour erase: CSI K / CSI X fill with the current background
  bool alternate_screen = true;        // else leaving clears the screen, so nothing stale stays under the prompt
  bool mouse = true;                   // xterm mouse reporting
  // The terminal moves a band of rows itself, by a scroll region or by deleting and
  // inserting lines (line_counts: several in one sequence).
  bool scroll_region = false;
  bool delete_insert_line = false;
  bool line_counts = false;
  int columns = kScreenColumns;  // the terminal's width: CSI K erases to its right edge, so only at 80 it ends the grid
};

// The settings the caps are decided from, besides TERM's entry.
struct TerminalSettings {
  std::string_view term{}, colorterm{}, tmux{}, no_color{};
  bool utf8 = false;  // the locale's character set
};

// From the settings and TERM's entry (entry.found false: there is none).
TerminalCaps terminal_caps_of(const TerminalSettings& settings, const TerminfoAbilities& entry);

// From the environment, the locale and TERM's entry where terminfo readers find it.
TerminalCaps terminal_caps_from_environment();
