// UTF-8 and CP437: decoding any bytes never reads past the text and always moves on;
// what decodes re-encodes to the same bytes; every CP437 glyph maps back to its byte; the
// printable form of any bytes is UTF-8 with no control or bidirectional-formatting character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/text/cp437.h"
#include "platform/text/printable_text.h"

namespace {

bool drives_the_terminal(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void check_printable(std::string_view text) {
  const std::string printed = printable_text(text);
  if (!utf8_is_valid(printed)) std::abort();
  for (const char32_t c : utf8_code_points(printed))
    if (drives_the_terminal(c)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const long c = utf8_next(text, pos);
    if (c == -2) {
      if (pos != start) std::abort();
      break;  // cut short at the end
    }
    if (pos <= start || pos > text.size()) std::abort();
    if (c < 0) continue;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) std::abort();
    std::string encoded;
    utf8_append(encoded, static_cast<char32_t>(c));
    if (encoded != text.substr(start, pos - start)) std::abort();
    const int byte = unicode_to_cp437(static_cast<char32_t>(c));
    if (byte >= 0 && cp437_to_unicode(static_cast<std::uint8_t>(byte)) != static_cast<char32_t>(c)) std::abort();
  }
  for (const std::uint8_t byte : text) {
    const char32_t glyph = cp437_to_unicode(byte);
    const bool printable = (byte >= 0x20 && byte < 0x7F) || byte >= 0x80;
    if (printable && unicode_to_cp437(glyph) != byte) std::abort();
  }
  check_printable(text);
  return 0;
}
