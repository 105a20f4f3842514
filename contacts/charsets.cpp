/*
 * Turns bytes of an unsure character set into UTF-8. One path takes 8-bit text with an optional
 * charset name and either keeps it or maps it byte by byte through the table; the other takes
 * UTF-16 and acts only on a byte order mark. Neither path fails on bad characters: they come out
 * as a question mark.
 */
#include "contacts/charsets.h"

#include <array>
#include <cctype>

#include "platform/text/cp437.h"

namespace {

// Windows-1252 0x80-0x9F; 0 where the set leaves the byte undefined.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::string windows1252_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 4);
  for (char ch : bytes) {
    const auto byte = static_cast<unsigned char>(ch);
    char32_t c = byte;
    // Only 0x80-0x9F differ from Unicode: 0x80 becomes U+20AC, the undefined 0x81 a question mark,
    // while 0xE9 is already U+00E9.
    if (byte >= 0x80 && byte < 0xA0) c = kWindows1252High[byte - 0x80] != 0 ? kWindows1252High[byte - 0x80] : U'?';
    utf8_append(out, c);
  }
  return out;
}

std::string lowercase(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

}  // namespace

std::string to_utf8(std::string_view bytes, std::string_view charset) {
  const std::string name = lowercase(charset);
  const bool latin =
      name == "iso-8859-1" || name == "latin1" || name == "windows-1252" || name == "cp1252" || name == "iso-8859-15";
  // A Latin name skips the UTF-8 check, so the bytes C3 A9 become two characters under "latin1"
  // but stay one when no charset is given.
  if (!latin && utf8_is_valid(bytes)) return std::string(bytes);
  return windows1252_to_utf8(bytes);
}

bool utf16_to_utf8(std::string_view bytes, std::string& out) {
  if (bytes.size() < 2) return false;
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  const auto b1 = static_cast<unsigned char>(bytes[1]);
  bool little;
  if (b0 == 0xFF && b1 == 0xFE) little = true;
  else if (b0 == 0xFE && b1 == 0xFF) little = false;
  else return false;
  const auto unit = [&](std::size_t at) -> char32_t {
    const auto lo = static_cast<unsigned char>(bytes[at + (little ? 0 : 1)]);
    const auto hi = static_cast<unsigned char>(bytes[at + (little ? 1 : 0)]);
    return static_cast<char32_t>(hi << 8 | lo);
  };
  out.clear();
  for (std::size_t at = 2; at + 1 < bytes.size(); at += 2) {
    char32_t c = unit(at);
    if (c >= 0xD800 && c < 0xDC00 && at + 3 < bytes.size()) {
      const char32_t low = unit(at + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        at += 2;
      }
    }
    if (c >= 0xD800 && c < 0xE000) c = U'?';  // a lone surrogate
    utf8_append(out, c);
  }
  return true;
}
