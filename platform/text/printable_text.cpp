#include "platform/text/printable_text.h"

#include <array>
#include <cstdio>

#include "platform/text/cp437.h"

namespace {

// Characters that reorder or break the line they stand in: the marks (ALM, LRM, RLM),
// the line and paragraph separators, the embeddings and overrides, the isolates.
constexpr std::array<std::pair<char32_t, char32_t>, 5> kFormatting = {{
    {0x061C, 0x061C}, {0x200E, 0x200F}, {0x2028, 0x202E}, {0x2066, 0x2069}, {0x0080, 0x009F},  // the C1 controls
}};

bool needs_escape(char32_t c) {
  for (const auto& [first, last] : kFormatting)
    if (c >= first && c <= last) return true;
  return false;
}

void append_hex(std::string& out, const char* format, unsigned value) {
  std::array<char, 12> text{};
  std::snprintf(text.data(), text.size(), format, value);
  out += text.data();
}

}  // namespace

std::string printable_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x20 || byte == 0x7F) {
      append_hex(out, "\\x%02X", byte);
      ++pos;
      continue;
    }
    if (byte < 0x80) {
      out += text[pos++];
      continue;
    }
    const std::size_t start = pos;
    const long c = utf8_next(text, pos);
    if (c < 0) {
      // Invalid, or cut short by the end of the text: one byte at a time.
      append_hex(out, "\\x%02X", byte);
      pos = start + 1;
    } else if (needs_escape(static_cast<char32_t>(c))) {
      append_hex(out, "\\u%04X", static_cast<unsigned>(c));
    } else {
      out.append(text, start, pos - start);
    }
  }
  return out;
}
