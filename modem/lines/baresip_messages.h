#pragma once
// baresip's control socket (the ctrl_tcp module): netstrings ("12:{\"a\":\"b\"},") that each
// carry a JSON object, commands going in, responses and events coming out. Text in, records
// out; nothing here touches the socket.
#include <optional>
#include <string>
#include <string_view>

// One message framed as a netstring.
std::string netstring_of(std::string_view payload);

// The bytes received so far; complete netstrings are taken off the front.
struct NetstringReader {
  std::string pending;
  bool broken = false;  // a frame that is no netstring: nothing after it can be read
};
void netstring_feed(NetstringReader& reader, std::string_view bytes);
// The next complete payload, or nullopt until more bytes come.
std::optional<std::string> netstring_next(NetstringReader& reader);

// A command: {"command":"dial","params":"5550104477","token":"telvanto"}.
std::string baresip_command(std::string_view command, std::string_view params);

struct BaresipMessage {
  bool event = false;  // an event (else a response)
  bool response_ok = true;
  std::string type;       // "CALL_RINGING", "CALL_ESTABLISHED", "CALL_CLOSED", "CALL_INCOMING", ...
  bool incoming = false;  // the call's direction
  std::string id;         // the call's id
  std::string param;      // "486 Busy Here", "Connection reset by user"
  std::string peer_uri;   // "sip:+4930123456@example.net"
  std::string peer_name;  // the caller's display name
};
// nullopt for a payload that is no JSON object.
std::optional<BaresipMessage> read_baresip_message(std::string_view payload);

// A closed call's reason in the modem's words: BUSY (486, 600), NO ANSWER (408, 480),
// DECLINED (603); NO CARRIER when the call was up and the far end ended it; otherwise the
// reason itself in capitals ("404 NOT FOUND").
std::string closed_call_words(std::string_view reason, bool was_online);

// The caller's number in a peer URI: the user part's digits ("sip:+49 30 123@host" gives
// "4930123"); empty when the user part is no number (a name, or withheld).
std::string caller_number_of_uri(std::string_view uri);
