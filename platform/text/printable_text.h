#pragma once
// Text from outside (file names, names in a contacts file) made safe to print to a
// terminal or hand to another program: nothing in it can move the cursor, set the title,
// reach the clipboard (OSC 52), ring the bell or turn the rest of the line around.
#include <string>
#include <string_view>

// UTF-8 text with every control character and every bidirectional-formatting character
// written as an escape: a C0 control, DEL or a byte that is not UTF-8 as "\x1B", a C1
// control or a bidirectional mark, embedding, override or isolate as "\u202E". All else
// is kept as it is.
std::string printable_text(std::string_view text);
