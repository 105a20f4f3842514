/*
 * Takes a card's bytes apart into properties that remember their byte range, and builds the text
 * for lines written anew. One forward pass joins folded and quoted-printable lines, splits each
 * result at its colon and tracks how deeply BEGIN and END nest. Values stay raw: nothing is
 * decoded or unescaped here.
 */
#include "directory/vdir/card_text.h"

namespace {

char upper_ascii(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

std::string uppercase(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = upper_ascii(ch);
  return out;
}

bool is_blank(char ch) { return ch == ' ' || ch == '\t'; }

bool blank_line(std::string_view line) {
  for (char ch : line) {
    if (!is_blank(ch)) return false;
  }
  return true;
}

// The physical lines of the bytes: each without its line end, and where the next begins.
struct Lines {
  std::string_view bytes;
  std::size_t pos = 0;

  bool next(std::string_view& line) {
    if (pos >= bytes.size()) return false;
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    line = bytes.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A last line without a newline has end == bytes.size(); the clamp keeps pos, and so
    // property.end, within the bytes.
    pos = end + 1 > bytes.size() ? bytes.size() : end + 1;
    return true;
  }
  bool next_is_continuation() const { return pos < bytes.size() && is_blank(bytes[pos]); }
};

// A separator inside a quoted parameter is passed over: in TEL;X="a:b":1 the colon found is the
// one after the closing quote.
std::size_t find_outside_quotes(std::string_view text, char separator) {
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    else if (text[i] == separator && !quoted) return i;
  }
  return std::string_view::npos;
}

// Splits the logical line into group, name, parameters and value; false without a colon.
bool split_property(CardProperty& property) {
  const std::string_view line = property.line;
  const std::size_t colon = find_outside_quotes(line, ':');
  if (colon == std::string_view::npos) return false;
  const std::string_view head = line.substr(0, colon);
  // Without a semicolon min turns npos into the head's length, which leaves params empty. From
  // item1.TEL;TYPE=CELL come item1, TEL and ;TYPE=CELL.
  const std::size_t semicolon = std::min(find_outside_quotes(head, ';'), head.size());
  std::string_view name = head.substr(0, semicolon);
  if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
    property.group = name.substr(0, dot);
    name.remove_prefix(dot + 1);
  }
  property.name = uppercase(name);
  property.params = head.substr(semicolon);
  property.value = line.substr(colon + 1);
  return true;
}

bool quoted_printable(const CardProperty& property) {
  return uppercase(property.params).find("QUOTED-PRINTABLE") != std::string::npos;
}

bool is_vcard(std::string_view value) {
  while (!value.empty() && is_blank(value.back())) value.remove_suffix(1);
  while (!value.empty() && is_blank(value.front())) value.remove_prefix(1);
  return uppercase(value) == "VCARD";
}

}  // namespace

CardText card_text(std::string_view bytes) {
  CardText card;
  if (const std::size_t lf = bytes.find('\n'); lf != std::string_view::npos && (lf == 0 || bytes[lf - 1] != '\r'))
    card.line_end = "\n";
  Lines lines{bytes};
  int depth = 0;
  for (std::string_view physical; lines.next(physical);) {
    CardProperty property;
    // physical is a view into bytes, so the pointer difference is its offset; the loop below moves
    // it on.
    property.begin = static_cast<std::size_t>(physical.data() - bytes.data());
    property.line.assign(physical);
    while (lines.next_is_continuation()) {
      lines.next(physical);
      property.line.append(physical.substr(1));
    }
    // Such a line becomes no property, so its bytes lie in no property's range.
    if (blank_line(property.line) || !split_property(property)) continue;
    if (quoted_printable(property)) {
      bool soft_break = !property.value.empty() && property.value.back() == '=';
      for (std::string_view more; soft_break && lines.next(more);) {
        property.line.append(card.line_end).append(more);
        property.value.append(card.line_end).append(more);
        soft_break = !more.empty() && more.back() == '=';
      }
    }
    // pos now stands behind the last line joined, whether by folding or by a soft break.
    property.end = lines.pos;
    if (property.name == "BEGIN" && is_vcard(property.value)) {
      if (depth++ == 0) ++card.cards;
      property.depth = depth;
    } else if (property.name == "END" && is_vcard(property.value)) {
      property.depth = depth;
      // Lowered only after the END took its depth, so a card's BEGIN and END match: 1, 2, 2, 1
      // with one card nested. A stray END gets 0 and leaves complete alone.
      if (depth > 0) --depth;
    } else {
      property.depth = depth;
    }
    if (property.depth == 1 && property.name == "VERSION") card.version = property.value;
    card.properties.push_back(std::move(property));
  }
  card.complete = depth == 0;
  return card;
}

// The pointers lead into card.properties: card must outlive them and its vector stay unchanged.
std::vector<const CardProperty*> card_properties(const CardText& card, std::string_view name) {
  std::vector<const CardProperty*> found;
  for (const CardProperty& property : card.properties) {
    if (property.depth == 1 && property.name == name) found.push_back(&property);
  }
  return found;
}

std::string folded_property(std::string_view logical, std::string_view line_end) {
  constexpr std::size_t kMostLineBytes = 75;
  std::string out;
  std::size_t room = kMostLineBytes;
  while (logical.size() > room) {
    // logical[cut] would open the next line, so cut steps back while that is a UTF-8 continuation
    // byte: a three-byte character starting at 74 moves cut from 75 to 74. Stopping at 1 means
    // every round takes something off.
    std::size_t cut = room;
    while (cut > 1 && (static_cast<unsigned char>(logical[cut]) & 0xC0) == 0x80) --cut;
    out.append(logical.substr(0, cut)).append(line_end).append(" ");
    logical.remove_prefix(cut);
    room = kMostLineBytes - 1;  // the blank that opens a continuation line counts
  }
  out.append(logical).append(line_end);
  return out;
}

std::string escaped_text(std::string_view text, std::string_view version) {
  // Any other version, an empty one included, gets the full escaping: a,b;c becomes a\,b\;c, but
  // a,b\;c for 2.1.
  const bool old = version == "2.1";
  std::string out;
  for (char ch : text) {
    if (ch == ';' || (!old && (ch == ',' || ch == '\\'))) out += '\\';
    out += ch;
  }
  return out;
}
