#pragma once
// Text that came in from the line (a caller's name, the rest of a modem's answer) as the
// dialer keeps it, shows it and logs it: printable ASCII as it is, every other character
// (a control, DEL, a byte above 0x7F, or a whole UTF-8 sequence) as one '?'. Caller ID
// sends names in ASCII; anything else is a modem's or a caller's doing. Bytes above 0x7F
// are not kept even as CP437 letters: a CP437 log shown in a UTF-8 terminal would turn
// them back into any character, a bidirectional override among them.
#include <string>
#include <string_view>

std::string text_from_line(std::string_view raw);
