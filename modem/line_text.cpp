/*
 * Reduces received text to printable ASCII, with one question mark for each other character.
 */
#include "modem/line_text.h"

#include "platform/text/cp437.h"

std::string text_from_line(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  std::size_t pos = 0;
  while (pos < raw.size()) {
    const auto byte = static_cast<unsigned char>(raw[pos]);
    if (byte >= 0x20 && byte < 0x7F) {
      text.push_back(raw[pos++]);
      continue;
    }
    text.push_back('?');
    const std::size_t start = pos;
    // A byte that starts no valid sequence is passed alone.
    if (byte < 0x80 || utf8_next(raw, pos) < 0) pos = start + 1;
  }
  return text;
}
