/*
 * Converts text between code page 437 and Unicode, and reads, writes and checks UTF-8. One table
 * maps bytes to code points, and a sorted reverse of it, built at compile time, serves the other
 * direction. The UTF-8 readers step through text with one decoder that moves a position and tells
 * bad bytes (-1) from a sequence cut off by the end (-2). ASCII is passed through unchanged by the
 * text conversions, control bytes included, so the glyphs of bytes below 0x20 come out of the
 * single-byte lookup alone.
 */
#include "platform/text/cp437.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

// Indexed by the byte itself, so order and count matter: 0x82 holds U+00E9 and 0xB3 holds U+2502.
constexpr std::array<char32_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A,
    0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190,
    0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029,
    0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045,
    0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061,
    0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D,
    0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C,
    0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564,
    0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// (code point, byte) pairs of the printable glyphs, sorted for binary search.
constexpr auto make_reverse_table() {
  // 0x20 to 0xFF is 224 bytes, less 0x7F makes 223. The size must match what the loop skips: a
  // spare slot would stay {0, 0} and make code point 0 findable.
  std::array<std::pair<char32_t, std::uint8_t>, 223> table{};
  std::size_t n = 0;
  for (int b = 0x20; b <= 0xFF; ++b) {
    if (b == 0x7F) continue;
    table[n++] = {kGlyphs[static_cast<std::size_t>(b)], static_cast<std::uint8_t>(b)};
  }
  std::sort(table.begin(), table.end());
  return table;
}
constexpr auto kReverse = make_reverse_table();

}  // namespace

// Control bytes give their screen glyphs here: 0x0A becomes U+25D9, not a line feed.
char32_t cp437_to_unicode(std::uint8_t byte) {
  if (byte == 0x00) return U' ';
  return kGlyphs[byte];
}

int unicode_to_cp437(char32_t code_point) {
  // Pairs compare by code point, then byte, so byte 0 puts the search at or before any pair with
  // this code point. The glyphs of 0x01 to 0x1F and 0x7F are not in the table and give -1.
  auto it = std::lower_bound(kReverse.begin(), kReverse.end(), std::pair<char32_t, std::uint8_t>{code_point, 0});
  if (it == kReverse.end() || it->first != code_point) return -1;
  return it->second;
}

// U+00E9 becomes C3 A9 and U+2502 becomes E2 94 82. The value is not checked, so surrogates and
// numbers above 0x10FFFF must be kept out by the caller.
void utf8_append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// `pos` must be inside the text. A good sequence moves it past itself and a bad one by a single
// byte, so decoding picks up again at the very next byte. On -2 it stays put, so a caller's loop
// has to stop there or it would never end.
long utf8_next(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int length = 0;
  char32_t value = 0;
  // C0 and C1 could only begin overlong forms of ASCII, and leads above F4 would pass 0x10FFFF, so
  // both fall through to the error branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  } else {
    ++pos;
    return -1;
  }
  for (int k = 1; k < length; ++k) {
    if (pos + static_cast<std::size_t>(k) >= text.size()) {
      // Only a truncated sequence if every byte so far is a continuation byte.
      for (std::size_t i = pos + 1; i < text.size(); ++i)
        if ((byte(i) & 0xC0) != 0x80) {
          ++pos;
          return -1;
        }
      return -2;
    }
    const unsigned char next = byte(pos + static_cast<std::size_t>(k));
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return -1;
    }
    value = (value << 6) | (next & 0x3F);
  }
  // Two-byte forms need no check, as the lead range rules out overlong ones. E0 80 80 decodes to 0
  // and ED A0 80 to 0xD800; both are refused.
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (overlong || surrogate || value > 0x10FFFF) {
    ++pos;
    return -1;
  }
  pos += static_cast<std::size_t>(length);
  return static_cast<long>(value);
}

char cp437_byte_or_placeholder(char32_t c) {
  // Must come before the lookup: the reverse table lacks control codes and 0x7F, which would
  // otherwise turn into placeholders.
  if (c < 0x80) return static_cast<char>(c);
  const int byte = unicode_to_cp437(c);
  return byte < 0 ? kCp437Placeholder : static_cast<char>(byte);
}

// Thirty-two bytes at a time: a whole directory is looked at on every start.
bool is_ascii(std::string_view text) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  std::size_t pos = 0;
  for (; pos + 32 <= text.size(); pos += 32) {
    std::array<std::uint64_t, 4> words;
    std::memcpy(words.data(), text.data() + pos, sizeof words);
    // A byte outside ASCII has its top bit set, so one test on the four words joined by OR covers
    // all 32 bytes. For 77 bytes this loop takes 64, the next takes 8 and the last 5 are checked
    // singly.
    if (((words[0] | words[1] | words[2] | words[3]) & kHighBits) != 0) return false;
  }
  for (; pos + 8 <= text.size(); pos += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + pos, sizeof word);
    if ((word & kHighBits) != 0) return false;
  }
  return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(pos), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool utf8_is_valid(std::string_view text) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  for (std::size_t pos = 0; pos < text.size();) {
    // Runs of ASCII, most of any text, eight bytes at a time.
    std::uint64_t word;
    // The comma keeps the copy behind the length check, so it never reads past the end. memcpy is
    // used because the text may start at any alignment.
    if (pos + 8 <= text.size() && (std::memcpy(&word, text.data() + pos, sizeof word), (word & kHighBits) == 0)) {
      pos += 8;
      continue;
    }
    // A sequence cut off at the end is negative too, so it makes the text invalid.
    if (utf8_next(text, pos) < 0) return false;
  }
  return true;
}

std::u32string utf8_code_points(std::string_view text) {
  std::u32string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const long c = utf8_next(text, pos);
    // An unfinished tail is dropped without a replacement character, whereas bad bytes get one
    // apiece.
    if (c == -2) break;
    out += c < 0 ? U'\uFFFD' : static_cast<char32_t>(c);
  }
  return out;
}

std::string utf8_to_cp437(std::string_view text, std::vector<std::size_t>* starts) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    // One entry per output byte, giving where its source began: U+00E9 followed by U+2502 adds 0
    // and 2. Entries are appended, so what the vector already held stays.
    if (starts != nullptr) starts->push_back(pos);
    const long c = utf8_next(text, pos);
    if (c == -2) {
      out += kCp437Placeholder;
      break;
    }
    out += c < 0 ? kCp437Placeholder : cp437_byte_or_placeholder(static_cast<char32_t>(c));
  }
  return out;
}

void cp437_append_utf8(std::string& out, std::string_view text) {
  // ASCII runs, most of any text, go over as they are.
  while (!text.empty()) {
    const auto high =
        std::find_if(text.begin(), text.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
    const auto ascii = static_cast<std::size_t>(high - text.begin());
    out.append(text.data(), ascii);
    if (ascii == text.size()) return;
    utf8_append(out, cp437_to_unicode(static_cast<unsigned char>(text[ascii])));
    // Drops the ASCII run and the one byte just converted, so every pass shortens the text.
    text.remove_prefix(ascii + 1);
  }
}

std::string cp437_to_utf8(std::string_view text) {
  std::string out;
  // Room for half as much again is a starting guess; a line-drawing byte grows to three, and the
  // string then grows as needed.
  out.reserve(text.size() + text.size() / 2);
  cp437_append_utf8(out, text);
  return out;
}
