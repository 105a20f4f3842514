#pragma once
// Turns frames of PC cells into xterm-style control sequences: only what changed,
// CP437 glyphs as Unicode, PC attributes as SGR colours, in what the terminal's caps allow.
#include <string>

#include "platform/host/cell_memory.h"
#include "platform/terminal/terminal_caps.h"

// Appends the bytes that change what the terminal shows from `shown` into `next`.
// shown == nullptr: the terminal's content is unknown; repaint everything.
void render_frame(const Frame* shown, const Frame& next, const TerminalCaps& caps, std::string& out);
