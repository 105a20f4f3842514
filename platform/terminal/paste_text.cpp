#include "platform/terminal/paste_text.h"

#include "platform/text/cp437.h"

namespace {

// The text is the start of the end marker, whose rest may come in the next read.
bool marker_begun(std::string_view text) { return text.size() < kPasteEnd.size() && kPasteEnd.starts_with(text); }

}  // namespace

std::size_t paste_take(std::string_view text, bool utf8, PasteState& state, std::vector<char32_t>& chars) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::string_view rest = text.substr(pos);
    if (rest.starts_with(kPasteEnd)) {
      state.active = false;
      return pos + kPasteEnd.size();
    }
    if (marker_begun(rest)) return pos;
    const auto byte = static_cast<unsigned char>(rest[0]);
    const bool pair_of_cr = byte == '\n' && state.after_cr;
    state.after_cr = byte == '\r';
    if (pair_of_cr) {
      ++pos;
    } else if (byte == '\r' || byte == '\n' || byte == '\t') {
      chars.push_back(U' ');
      ++pos;
    } else if (byte < 0x20 || byte == 0x7F) {
      ++pos;
    } else if (byte < 0x80 || !utf8) {
      chars.push_back(byte);
      ++pos;
    } else {
      std::size_t next = 0;
      const long code_point = utf8_next(rest, next);
      if (code_point == -2) return pos;  // the character's rest comes in the next read
      if (code_point >= 0) chars.push_back(static_cast<char32_t>(code_point));
      pos += next;
    }
  }
  return pos;
}
