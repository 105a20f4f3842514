#pragma once
// Turns frames of PC cells into xterm-style control sequences: only what changed,
// CP437 glyphs as Unicode, PC attributes as SGR colours.
#include <string>

#include "platform/cell_memory.h"

struct TerminalCaps {
  enum class Color : std::uint8_t { Mono, Ansi8, Ansi16, TrueColor };
  Color color = Color::Ansi16;
  bool utf8 = true;          // else DEC line drawing and ASCII stand-ins
  bool erase_keeps_background = true;  // back-colour erase: CSI K / CSI X fill with the current background
  int columns = 80;  // the terminal's width: CSI K erases to its right edge, so only at 80 it ends the grid
};

// From TERM, COLORTERM and the locale.
TerminalCaps render_caps_from_environment();

// Appends the bytes that change what the terminal shows from `shown` into `next`.
// shown == nullptr: the terminal's content is unknown; repaint everything.
void render_frame(const Frame* shown, const Frame& next, const TerminalCaps& caps, std::string& out);
