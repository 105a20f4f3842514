#pragma once
// The desktop's tel: handler as a line: the number goes to xdg-open as a tel: link, for a
// phone paired with the desktop (KDE Connect, GSConnect) or whatever handles such links
// there. Nothing comes back from the handler: the call is handed over, not followed.
#include <string>
#include <string_view>

#include "modem/lines/line_kind.h"

extern const LineKind desktop_line;

// The link for a number: "tel:+4930123456" where the E.164 form is known and no prefix
// goes before it, else the prefix's digits and the digits ("tel:0030123456"), an extension
// after the modem's pause as ";ext=12".
std::string tel_link(std::string_view prefix, std::string_view digits, std::string_view international);

// The program the links go to, looked for in PATH.
inline constexpr const char* kTelHandlerProgram = "xdg-open";
