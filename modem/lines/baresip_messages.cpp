/*
 * Frames and unframes netstrings, reads their JSON into flat records, and puts call endings and
 * peer URIs into the dialer's terms. Received bytes go through netstring_feed into the reader's
 * buffer; netstring_next is then called until it gives nothing, and its payloads go to
 * read_baresip_message. What must last between calls is in the caller's NetstringReader, whose
 * broken flag is not cleared here.
 */
#include "modem/lines/baresip_messages.h"

#include <array>
#include <charconv>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;

// A netstring longer than this is no message of baresip's (an event is at most 4 KB).
constexpr std::size_t kLongestPayload = 1 << 20;

struct ReasonWords {
  int code;
  std::string_view words;
};
constexpr std::array<ReasonWords, 5> kReasons = {
    {{486, "BUSY"}, {600, "BUSY"}, {408, "NO ANSWER"}, {480, "NO ANSWER"}, {603, "DECLINED"}}};

std::string text_of(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string{};
}

bool flag_of(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

std::string in_capitals(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The SIP status code a reason starts with ("486 Busy Here"), 0 for none.
int status_code_of(std::string_view reason) {
  int code = 0;
  const auto [end, error] = std::from_chars(reason.data(), reason.data() + reason.size(), code);
  // The number must end at the third character: "486 Busy Here" gives 486, while "4860" ends at
  // the fourth and gives 0.
  if (error != std::errc{} || end - reason.data() != 3) return 0;
  return code;
}

}  // namespace

std::string netstring_of(std::string_view payload) {
  return std::to_string(payload.size()) + ":" + std::string(payload) + ",";
}

void netstring_feed(NetstringReader& reader, std::string_view bytes) {
  if (!reader.broken) reader.pending.append(bytes);
}

std::optional<std::string> netstring_next(NetstringReader& reader) {
  if (reader.broken) return std::nullopt;
  const std::string& text = reader.pending;
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) {
    // kLongestPayload has seven digits, so a length that still has no colon after nine bytes is
    // given up rather than buffered further.
    if (text.size() > 8) reader.broken = true;
    return std::nullopt;
  }
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + colon, length);
  // The digits must fill the whole space before the colon ("1x:" fails), and the cap on length
  // also keeps the sums below from overflowing.
  if (colon == 0 || error != std::errc{} || end != text.data() + colon || length > kLongestPayload) {
    reader.broken = true;
    return std::nullopt;
  }
  // A frame is the digits, the colon, the payload and the comma: "2:{}," has colon 1 and length 2,
  // so 5 bytes are needed and the comma is at index 4. With fewer, the buffer stays as it is until
  // the next feed.
  if (text.size() < colon + 1 + length + 1) return std::nullopt;
  if (text[colon + 1 + length] != ',') {
    reader.broken = true;
    return std::nullopt;
  }
  std::string payload = text.substr(colon + 1, length);
  reader.pending.erase(0, colon + 1 + length + 1);
  return payload;
}

std::string baresip_command(std::string_view command, std::string_view params) {
  Json message = {{"command", command}, {"token", "telvanto"}};
  if (!params.empty()) message["params"] = params;
  return message.dump();
}

std::optional<BaresipMessage> read_baresip_message(std::string_view payload) {
  const Json object = Json::parse(payload, nullptr, false);
  if (object.is_discarded() || !object.is_object()) return std::nullopt;
  BaresipMessage message;
  message.event = flag_of(object, "event");
  message.response_ok = flag_of(object, "ok");
  message.type = text_of(object, "type");
  message.incoming = text_of(object, "direction") == "incoming";
  message.id = text_of(object, "id");
  message.param = text_of(object, "param");
  message.peer_uri = text_of(object, "peeruri");
  message.peer_name = text_of(object, "peerdisplayname");
  return message;
}

std::string closed_call_words(std::string_view reason, bool was_online) {
  const int code = status_code_of(reason);
  // The code decides first, even for a call that was up. "404 Not Found" has no entry, so it
  // becomes NO CARRIER after an answered call and "404 NOT FOUND" otherwise.
  for (const ReasonWords& r : kReasons)
    if (r.code == code) return std::string(r.words);
  if (was_online || reason.empty()) return "NO CARRIER";
  return in_capitals(reason);
}

std::string caller_number_of_uri(std::string_view uri) {
  const std::size_t colon = uri.find(':');
  if (colon != std::string_view::npos) uri = uri.substr(colon + 1);
  uri = uri.substr(0, uri.find_first_of("@;>"));
  std::string digits;
  for (const char c : uri) {
    if (c >= '0' && c <= '9') digits += c;
    else if (c != '+' && c != '-' && c != '.' && c != ' ' && c != '(' && c != ')') return {};
  }
  return digits;
}
