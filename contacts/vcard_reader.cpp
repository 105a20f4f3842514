#include "contacts/vcard_reader.h"

#include <array>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "contacts/charsets.h"

namespace {

char lower_ascii(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

std::string lowercase(std::string_view text) {
  std::string out(text);
  for (char& ch : out) ch = lower_ascii(ch);
  return out;
}

// `text` equal to the lowercase `wanted`, case aside, without a lowered copy.
bool equals_nocase(std::string_view text, std::string_view wanted) {
  if (text.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower_ascii(text[i]) != wanted[i]) return false;
  }
  return true;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_nocase(text.substr(0, prefix.size()), prefix);
}

std::string_view trimmed_view(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// ---- Lines ------------------------------------------------------------------------------

struct PhysicalLines {
  std::string_view text;
  std::size_t pos = 0;
  int number = 0;

  bool next(std::string_view& line) {
    if (pos >= text.size()) return false;
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = end + 1;
    ++number;
    return true;
  }
  bool next_is_continuation() const { return pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'); }
};

// ---- Properties -------------------------------------------------------------------------

struct Property {
  std::string group;  // "item1" of "item1.TEL", lowercase
  std::string name;   // lowercase
  std::vector<std::pair<std::string, std::string>> params;  // (lowercase name, value); a 2.1 bare value has name ""
  std::string value;  // raw: still escaped and encoded

  bool has_param_value(std::string_view wanted) const {
    for (const auto& [key, value_text] : params) {
      if (equals_nocase(value_text, wanted)) return true;
    }
    return false;
  }
  std::string_view param(std::string_view key) const {
    for (const auto& [name_text, value_text] : params) {
      if (name_text == key) return value_text;
    }
    return {};
  }
  bool quoted_printable() const {
    return equals_nocase(param("encoding"), "quoted-printable") || has_param_value("quoted-printable");
  }
};

// Splits at `separator` outside double quotes.
std::vector<std::string_view> split_outside_quotes(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  bool quoted = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    else if (text[i] == separator && !quoted) {
      parts.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(text.substr(start));
  return parts;
}

std::string unquoted(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return std::string(text);
}

std::optional<Property> parse_property(std::string_view line) {
  bool quoted = false;
  std::size_t colon = std::string_view::npos;
  for (std::size_t i = 0; i < line.size() && colon == std::string_view::npos; ++i) {
    if (line[i] == '"') quoted = !quoted;
    else if (line[i] == ':' && !quoted) colon = i;
  }
  if (colon == std::string_view::npos) return std::nullopt;
  Property property;
  property.value = line.substr(colon + 1);
  const std::vector<std::string_view> parts = split_outside_quotes(line.substr(0, colon), ';');
  std::string_view name = parts.front();
  if (const std::size_t dot = name.find('.'); dot != std::string_view::npos) {
    property.group = lowercase(name.substr(0, dot));
    name.remove_prefix(dot + 1);
  }
  property.name = lowercase(name);
  for (std::size_t i = 1; i < parts.size(); ++i) {
    const std::size_t equals = parts[i].find('=');
    if (equals == std::string_view::npos) {
      property.params.emplace_back("", unquoted(parts[i]));
    } else {
      property.params.emplace_back(lowercase(parts[i].substr(0, equals)), unquoted(parts[i].substr(equals + 1)));
    }
  }
  return property;
}

// ---- Values -----------------------------------------------------------------------------

int hex_value(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

std::string decode_quoted_printable(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else if (text[i] == '=' && i + 1 == text.size()) {
      // a soft line break left at the very end
    } else {
      out += text[i];
    }
  }
  return out;
}

// Splits a structured value (N, ORG) at the semicolons that are not escaped.
std::vector<std::string_view> split_components(std::string_view value) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\') ++i;
    else if (value[i] == ';') {
      parts.push_back(value.substr(start, i - start));
      start = i + 1;
    }
  }
  parts.push_back(value.substr(start));
  return parts;
}

// Backslash escapes undone; a line break and an unescaped comma (a list inside a name
// component) become blanks, since an entry is one line.
std::string unescape(std::string_view text, bool comma_is_separator) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\\' && i + 1 < text.size()) {
      const char next = text[++i];
      out += next == 'n' || next == 'N' ? ' ' : next;
    } else if (ch == ',' && comma_is_separator) {
      out += ' ';
    } else {
      out += ch;
    }
  }
  return out;
}

// One text component of the property: decoded, in UTF-8, unescaped.
std::string text_of(const Property& property, std::string_view raw, bool comma_is_separator = false) {
  const std::string bytes = property.quoted_printable() ? decode_quoted_printable(raw) : std::string(raw);
  return unescape(to_utf8(bytes, property.param("charset")), comma_is_separator);
}

std::string trimmed(std::string text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// ---- Phone labels -----------------------------------------------------------------------

struct LabelWord {
  std::string_view type;
  std::string_view label;
};
// vCard TEL types and the words an entry shows for them; types not listed (voice, pref,
// msg, internet, x-...) add nothing.
constexpr std::array kLabelWords = {
    LabelWord{"cell", "mobile"}, LabelWord{"mobile", "mobile"}, LabelWord{"iphone", "mobile"},
    LabelWord{"home", "home"},   LabelWord{"work", "work"},     LabelWord{"main", "main"},
    LabelWord{"fax", "fax"},     LabelWord{"pager", "pager"},   LabelWord{"car", "car"},
    LabelWord{"isdn", "isdn"},   LabelWord{"modem", "modem"},   LabelWord{"bbs", "bbs"},
    LabelWord{"video", "video"}, LabelWord{"textphone", "textphone"}, LabelWord{"text", "text"},
    LabelWord{"other", "other"},
};

void add_label_word(std::string& label, std::string_view type) {
  for (const LabelWord& word : kLabelWords) {
    if (word.type != type) continue;
    if (label.find(word.label) != std::string::npos) return;
    if (!label.empty()) label += ' ';
    label += word.label;
    return;
  }
}

std::string phone_label(const Property& property) {
  std::string label;
  for (const auto& [key, value] : property.params) {
    if (key != "type" && !key.empty()) continue;
    for (std::string_view type : split_outside_quotes(value, ',')) add_label_word(label, lowercase(type));
  }
  return label;
}

// A grouped label: a standard kind written as "_$!<Mobile>!$_", or a name of the user's own.
std::string custom_label(std::string text) {
  if (text.starts_with("_$!<") && text.ends_with(">!$_")) text = text.substr(4, text.size() - 8);
  return lowercase(trimmed(text));
}

// The number of a TEL value: text, or a tel: URI whose extension (";ext=12") is written
// " ext. 12" after it and whose other parameters (";phone-context=") are left off.
std::string phone_number(const Property& property) {
  std::string value = text_of(property, property.value);
  if (!starts_with_nocase(value, "tel:")) return trimmed(value);
  std::string number = value.substr(4, value.find(';') == std::string::npos ? std::string::npos : value.find(';') - 4);
  for (std::size_t at = value.find(';'); at != std::string::npos; at = value.find(';', at + 1)) {
    if (!starts_with_nocase(std::string_view(value).substr(at + 1), "ext=")) continue;
    const std::string_view extension = std::string_view(value).substr(at + 5, value.find(';', at + 1) - at - 5);
    if (!extension.empty()) number += " ext. " + std::string(extension);
  }
  return trimmed(number);
}

// ---- Cards ------------------------------------------------------------------------------

struct Card {
  std::string family, given, formatted, organization, note;
  std::vector<std::pair<std::string, ContactPhone>> phones;  // (group, phone)
  std::map<std::string, std::string> group_labels;

  Contact contact() const {
    Contact result;
    const std::string family_name = trimmed(family);
    const std::string given_name = trimmed(given);
    if (!family_name.empty() && !given_name.empty()) result.name = family_name + ", " + given_name;
    else if (!family_name.empty() || !given_name.empty()) result.name = family_name + given_name;
    else if (!trimmed(formatted).empty()) result.name = trimmed(formatted);
    else result.name = trimmed(organization);
    result.note = trimmed(note);
    for (const auto& [group, phone] : phones) {
      ContactPhone kept = phone;
      if (const auto it = group_labels.find(group); !group.empty() && it != group_labels.end() && !it->second.empty())
        kept.label = it->second;
      result.phones.push_back(std::move(kept));
    }
    return result;
  }
};

void take_name(Card& card, const Property& property) {
  const std::vector<std::string_view> parts = split_components(property.value);
  card.family = text_of(property, parts[0], true);
  if (parts.size() > 1) card.given = text_of(property, parts[1], true);
  if (parts.size() > 2) {
    const std::string additional = trimmed(text_of(property, parts[2], true));
    if (!additional.empty()) card.given = trimmed(card.given) + " " + additional;
  }
}

void take_property(Card& card, const Property& property) {
  if (property.name == "n") take_name(card, property);
  else if (property.name == "fn") card.formatted = text_of(property, property.value);
  else if (property.name == "org") card.organization = text_of(property, split_components(property.value)[0]);
  else if (property.name == "tel") card.phones.emplace_back(property.group, ContactPhone{phone_label(property), phone_number(property)});
  else if (property.name == "note") card.note = text_of(property, property.value);
  else if (property.name == "x-ablabel") card.group_labels[property.group] = custom_label(text_of(property, property.value));
}

ContactsRead parse_error(int line, std::string message) {
  return {.ok = false, .error = "line " + std::to_string(line) + ": " + std::move(message), .contacts = {}};
}

}  // namespace

ContactsRead read_vcards(std::string_view text, const ContactSink& sink, const ReadProgress& progress) {
  ContactsRead result;
  PhysicalLines lines{text};
  std::optional<Card> card;
  int card_line = 0;
  int depth = 0;  // cards inside the card (a 2.1 AGENT) are not contacts of their own
  std::string line;  // one buffer for every logical line of the file
  for (std::string_view physical; lines.next(physical);) {
    const int line_number = lines.number;
    // A line folded millions of times is kept only as long as a field is read.
    line.assign(physical.substr(0, kMostFieldBytes + 1));
    while (lines.next_is_continuation()) {
      lines.next(physical);
      if (line.size() <= kMostFieldBytes) line.append(physical.substr(1, kMostFieldBytes + 1 - line.size()));
    }
    cut_field(line);
    if (trimmed_view(line).empty()) continue;
    std::optional<Property> property = parse_property(line);
    if (!property) continue;  // not a property: a stray line between cards
    // A quoted-printable value goes on after a soft line break: a '=' at the line's end.
    if (property->quoted_printable()) {
      std::string& value = property->value;
      bool soft_break = !value.empty() && value.back() == '=';
      if (soft_break) value.pop_back();
      while (soft_break && lines.next(physical)) {
        soft_break = !physical.empty() && physical.back() == '=';
        if (soft_break) physical.remove_suffix(1);
        if (value.size() <= kMostFieldBytes) value.append(physical.substr(0, kMostFieldBytes + 1 - value.size()));
      }
      cut_field(value);
    }
    const bool vcard_value = equals_nocase(trimmed_view(property->value), "vcard");
    if (property->name == "begin" && vcard_value) {
      if (depth++ == 0) {
        card.emplace();
        card_line = line_number;
      }
    } else if (property->name == "end" && vcard_value) {
      if (depth == 0) return parse_error(line_number, "END:VCARD without BEGIN:VCARD");
      if (--depth == 0) {
        Contact contact = card->contact();
        if (sink) sink(contact);
        else result.contacts.push_back(std::move(contact));
        card.reset();
        if (progress) progress(lines.pos);
      }
    } else if (card && depth == 1) {
      take_property(*card, *property);
    }
  }
  if (card) return parse_error(card_line, "the card that begins here has no END:VCARD");
  result.ok = true;
  return result;
}
