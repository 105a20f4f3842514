#pragma once
// A running baresip softphone as a line, through its ctrl_tcp control socket ("baresip",
// or "baresip:HOST:PORT"; 127.0.0.1:4444 by default): the dial and hangup commands go in,
// the call's events come back as the modem's words, and CALL_INCOMING reports a caller.
// The socket joins the program's one wait; nothing is read while nothing comes.
#include <string>
#include <string_view>

#include "modem/lines/line_kind.h"

extern const LineKind baresip_line;

struct HostAndPort {
  std::string host;
  std::string port;
};
// "HOST:PORT", "HOST" or "" with the defaults; "[::1]:4444" for an IPv6 address.
HostAndPort baresip_address(std::string_view target);
