#pragma once
// Turns frames of PC cells into xterm-style control sequences: only what changed,
// CP437 glyphs as Unicode, PC attributes as SGR colours.
#include <string>

#include "platform/host/cell_memory.h"

struct TerminalCaps {
  enum class Color : std::uint8_t { Mono, Ansi8, Ansi16, TrueColor };
  Color color = Color::Ansi16;
  bool utf8 = true;          // else DEC line drawing and ASCII stand-ins
  bool erase_keeps_background = true;  // back-colour erase: CSI K / CSI X fill with the current background
  // From terminfo: the terminal moves a band of rows itself, by a scroll region or by
  // deleting and inserting lines (line_counts: several in one sequence).
  bool scroll_region = false;
  bool delete_insert_line = false;
  bool line_counts = false;
  int columns = 80;  // the terminal's width: CSI K erases to its right edge, so only at 80 it ends the grid
};

// From TERM (and its terminfo entry), COLORTERM and the locale.
TerminalCaps render_caps_from_environment();

// Appends the bytes that change what the terminal shows from `shown` into `next`.
// shown == nullptr: the terminal's content is unknown; repaint everything.
void render_frame(const Frame* shown, const Frame& next, const TerminalCaps& caps, std::string& out);
