#include "contacts/vcard_reader.h"

#include <array>
#include <string>
#include <vector>

#include "contacts/charsets.h"
#include "platform/text/cp437.h"

// A file holds thousands of cards of a few short lines each, so reading reuses its buffers:
// a property is views into the line, the parameters go into one vector for the whole file,
// and one card and one contact are cleared for each card instead of made anew.

namespace {

char lower_ascii(char ch) { return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch; }

void lowercase_in_place(std::string& text) {
  for (char& ch : text) ch = lower_ascii(ch);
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

bool is_blank(char ch) { return ch == ' ' || ch == '\t'; }

// Without the blanks and tabs around it; by hand, since the library's search for either of
// two characters looks each character up with a call of its own.
std::string_view trimmed_view(std::string_view text) {
  std::size_t first = 0;
  std::size_t end = text.size();
  while (first < end && is_blank(text[first])) ++first;
  while (end > first && is_blank(text[end - 1])) --end;
  return text.substr(first, end - first);
}

void trim_in_place(std::string& text) {
  const std::string_view kept = trimmed_view(text);
  const auto first = static_cast<std::size_t>(kept.data() - text.data());
  text.erase(first + kept.size());
  text.erase(0, first);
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

struct Param {
  std::string_view key;    // as written; a 2.1 bare value has key ""
  std::string_view value;  // without its surrounding double quotes
};

// Views into the line (the value into the quoted-printable buffer when it went on after a
// soft line break); names as written, compared case aside.
struct Property {
  std::string_view group;  // "item1" of "item1.TEL"
  std::string_view name;
  std::vector<Param> params;
  std::string_view value;  // raw: still escaped and encoded
  // Looked up once for the line, from the parameters.
  bool quoted_printable = false;
  std::string_view charset;

  bool has_param_value(std::string_view wanted) const {
    for (const Param& param : params) {
      if (equals_nocase(param.value, wanted)) return true;
    }
    return false;
  }
  std::string_view param(std::string_view key) const {
    for (const Param& param : params) {
      if (equals_nocase(param.key, key)) return param.value;
    }
    return {};
  }
  void look_up_encoding() {
    quoted_printable = equals_nocase(param("encoding"), "quoted-printable") || has_param_value("quoted-printable");
    charset = param("charset");
  }
};

// The position of the first `separator` of `text` outside double quotes, from `start`
// (quotes counted from `start`), or npos.
std::size_t find_outside_quotes(std::string_view text, char separator, std::size_t start = 0) {
  bool quoted = false;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    else if (text[i] == separator && !quoted) return i;
  }
  return std::string_view::npos;
}

std::string_view unquoted(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

void add_param(Property& property, std::string_view part) {
  std::size_t equals = 0;
  while (equals < part.size() && part[equals] != '=') ++equals;
  if (equals == part.size()) property.params.push_back({{}, unquoted(part)});
  else property.params.push_back({part.substr(0, equals), unquoted(part.substr(equals + 1))});
}

// Fills `property` from the line; false when the line has no colon outside quotes.
bool parse_property(std::string_view line, Property& property) {
  const std::size_t colon = find_outside_quotes(line, ':');
  if (colon == std::string_view::npos) return false;
  property.value = line.substr(colon + 1);
  property.params.clear();
  const std::string_view head = line.substr(0, colon);
  std::size_t end = find_outside_quotes(head, ';');
  std::string_view name = head.substr(0, end);
  property.group = {};
  std::size_t dot = 0;
  while (dot < name.size() && name[dot] != '.') ++dot;
  if (dot < name.size()) {
    property.group = name.substr(0, dot);
    name.remove_prefix(dot + 1);
  }
  property.name = name;
  while (end != std::string_view::npos) {
    const std::size_t start = end + 1;
    end = find_outside_quotes(head, ';', start);
    add_param(property, head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
  }
  property.look_up_encoding();
  return true;
}

// ---- Values -----------------------------------------------------------------------------

int hex_value(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return -1;
}

void decode_quoted_printable(std::string_view text, std::string& out) {
  out.clear();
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
}

// Where the component of a structured value (N, ORG) that starts at `start` ends: at the
// next semicolon that is not escaped, or npos.
std::size_t component_end(std::string_view value, std::size_t start) {
  for (std::size_t i = start; i < value.size(); ++i) {
    if (value[i] == '\\') ++i;
    else if (value[i] == ';') return i;
  }
  return std::string_view::npos;
}

std::string_view component(std::string_view value, std::size_t start, std::size_t end) {
  return value.substr(start, end == std::string_view::npos ? end : end - start);
}

std::string_view first_component(std::string_view value) { return component(value, 0, component_end(value, 0)); }

// Backslash escapes undone; a line break and an unescaped comma (a list inside a name
// component) become blanks, since an entry is one line.
void unescape(std::string_view text, bool comma_is_separator, std::string& out) {
  std::size_t first = 0;
  while (first < text.size() && text[first] != '\\' && !(text[first] == ',' && comma_is_separator)) ++first;
  if (first == text.size()) {
    out.assign(text);
    return;
  }
  out.assign(text.substr(0, first));
  for (std::size_t i = first; i < text.size(); ++i) {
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
}

// Buffers that text is made in, one of each for the whole file.
struct Scratch {
  std::string decoded;  // a quoted-printable value decoded, before its character set is converted
  std::string value;    // a TEL or X-ABLABEL value before it is taken apart
};

// One text component of the property, decoded, in UTF-8 and unescaped, into `out`. Plain
// UTF-8 (the common case) is unescaped straight from the line.
void text_of(Scratch& scratch, const Property& property, std::string_view raw, std::string& out,
             bool comma_is_separator = false) {
  const std::string_view charset = property.charset;
  const bool quoted_printable = property.quoted_printable;
  const bool utf8 = charset.empty() || equals_nocase(charset, "utf-8");
  if (!quoted_printable && utf8 && (is_ascii(raw) || utf8_is_valid(raw))) {
    unescape(raw, comma_is_separator, out);
    return;
  }
  std::string_view bytes = raw;
  if (quoted_printable) {
    decode_quoted_printable(raw, scratch.decoded);
    bytes = scratch.decoded;
  }
  const std::string converted = to_utf8(bytes, charset);
  unescape(converted, comma_is_separator, out);
}

// ---- Phone labels -----------------------------------------------------------------------

struct LabelWord {
  std::string_view type;
  std::string_view label;
};
// vCard TEL types and the words an entry shows for them; types not listed (voice, pref,
// msg, internet, x-...) add nothing.
constexpr std::array kLabelWords = {
    LabelWord{"cell", "mobile"}, LabelWord{"mobile", "mobile"},       LabelWord{"iphone", "mobile"},
    LabelWord{"home", "home"},   LabelWord{"work", "work"},           LabelWord{"main", "main"},
    LabelWord{"fax", "fax"},     LabelWord{"pager", "pager"},         LabelWord{"car", "car"},
    LabelWord{"isdn", "isdn"},   LabelWord{"modem", "modem"},         LabelWord{"bbs", "bbs"},
    LabelWord{"video", "video"}, LabelWord{"textphone", "textphone"}, LabelWord{"text", "text"},
    LabelWord{"other", "other"},
};

void add_label_word(std::string& label, std::string_view type) {
  for (const LabelWord& word : kLabelWords) {
    if (!equals_nocase(type, word.type)) continue;
    if (label.find(word.label) != std::string::npos) return;
    if (!label.empty()) label += ' ';
    label += word.label;
    return;
  }
}

void phone_label(const Property& property, std::string& label) {
  label.clear();
  for (const Param& param : property.params) {
    if (!param.key.empty() && !equals_nocase(param.key, "type")) continue;
    std::size_t start = 0;
    for (std::size_t end = 0; end != std::string_view::npos; start = end + 1) {
      end = find_outside_quotes(param.value, ',', start);
      add_label_word(label, param.value.substr(start, end == std::string_view::npos ? end : end - start));
    }
  }
}

// The number of a TEL value: text, or a tel: URI whose extension (";ext=12") is written
// " ext. 12" after it and whose other parameters (";phone-context=") are left off.
void phone_number(Scratch& scratch, const Property& property, std::string& number) {
  text_of(scratch, property, property.value, scratch.value);
  const std::string_view value = scratch.value;
  if (!starts_with_nocase(value, "tel:")) {
    number.assign(trimmed_view(value));
    return;
  }
  const std::size_t first = value.find(';');
  number.assign(value.substr(4, first == std::string_view::npos ? first : first - 4));
  for (std::size_t at = first; at != std::string_view::npos; at = value.find(';', at + 1)) {
    if (!starts_with_nocase(value.substr(at + 1), "ext=")) continue;
    const std::string_view extension = value.substr(at + 5, value.find(';', at + 1) - at - 5);
    if (!extension.empty()) number.append(" ext. ").append(extension);
  }
  trim_in_place(number);
}

// A grouped label: a standard kind written as "_$!<Mobile>!$_", or a name of the user's own.
void custom_label(std::string_view text, std::string& label) {
  if (text.starts_with("_$!<") && text.ends_with(">!$_")) text = text.substr(4, text.size() - 8);
  label.assign(trimmed_view(text));
}

// ---- Cards ------------------------------------------------------------------------------

struct GroupLabel {
  std::string group;  // lowercase
  std::string label;
};

struct Card {
  std::string family, given, additional, formatted, organization, note;
  Contact contact;                        // its phones as read, with their own labels
  std::vector<std::string> phone_groups;  // the lowercase group of each phone, "" for none
  std::vector<GroupLabel> group_labels;
  Scratch scratch;

  void clear() {
    family.clear();
    given.clear();
    formatted.clear();
    organization.clear();
    note.clear();
    contact.name.clear();
    contact.phones.clear();
    contact.note.clear();
    phone_groups.clear();
    group_labels.clear();
  }

  GroupLabel* group_label(std::string_view group) {
    for (GroupLabel& entry : group_labels) {
      if (equals_nocase(group, entry.group)) return &entry;
    }
    return nullptr;
  }

  // The contact's name and note, and the labels its groups give its phones.
  void finish() {
    const std::string_view family_name = trimmed_view(family);
    const std::string_view given_name = trimmed_view(given);
    if (!family_name.empty() && !given_name.empty()) contact.name.assign(family_name).append(", ").append(given_name);
    else if (!family_name.empty() || !given_name.empty()) contact.name.assign(family_name).append(given_name);
    else if (!trimmed_view(formatted).empty()) contact.name.assign(trimmed_view(formatted));
    else contact.name.assign(trimmed_view(organization));
    contact.note.assign(trimmed_view(note));
    for (std::size_t i = 0; i < contact.phones.size(); ++i) {
      if (phone_groups[i].empty()) continue;
      if (const GroupLabel* entry = group_label(phone_groups[i]); entry && !entry->label.empty())
        contact.phones[i].label = entry->label;
    }
  }
};

void take_name(Card& card, const Property& property) {
  const std::string_view value = property.value;
  const std::size_t family_end = component_end(value, 0);
  text_of(card.scratch, property, component(value, 0, family_end), card.family, true);
  if (family_end == std::string_view::npos) return;
  const std::size_t given_end = component_end(value, family_end + 1);
  text_of(card.scratch, property, component(value, family_end + 1, given_end), card.given, true);
  if (given_end == std::string_view::npos) return;
  const std::string_view additional_raw = component(value, given_end + 1, component_end(value, given_end + 1));
  text_of(card.scratch, property, additional_raw, card.additional, true);
  const std::string_view additional = trimmed_view(card.additional);
  if (additional.empty()) return;
  trim_in_place(card.given);
  card.given.append(" ").append(additional);
}

void take_phone(Card& card, const Property& property) {
  lowercase_in_place(card.phone_groups.emplace_back(property.group));
  ContactPhone& phone = card.contact.phones.emplace_back();
  phone_label(property, phone.label);
  phone_number(card.scratch, property, phone.number);
}

void take_group_label(Card& card, const Property& property) {
  GroupLabel* entry = card.group_label(property.group);
  if (!entry) {
    entry = &card.group_labels.emplace_back();
    lowercase_in_place(entry->group.assign(property.group));
  }
  text_of(card.scratch, property, property.value, card.scratch.value);
  custom_label(card.scratch.value, entry->label);
}

void take_property(Card& card, const Property& property) {
  const std::string_view name = property.name;
  if (equals_nocase(name, "n")) take_name(card, property);
  else if (equals_nocase(name, "fn")) text_of(card.scratch, property, property.value, card.formatted);
  else if (equals_nocase(name, "org"))
    text_of(card.scratch, property, first_component(property.value), card.organization);
  else if (equals_nocase(name, "tel")) take_phone(card, property);
  else if (equals_nocase(name, "note")) text_of(card.scratch, property, property.value, card.note);
  else if (equals_nocase(name, "x-ablabel")) take_group_label(card, property);
}

ContactsRead parse_error(int line, std::string message) {
  return {.ok = false, .error = "line " + std::to_string(line) + ": " + std::move(message), .contacts = {}};
}

// The logical line that starts with `physical`: where it lies when it is not folded and not
// too long (most lines), else unfolded into `buffer` and kept only as long as a field is
// read (a line folded millions of times included).
std::string_view unfold(PhysicalLines& lines, std::string_view physical, std::string& buffer) {
  if (!lines.next_is_continuation() && physical.size() <= kMostFieldBytes) return physical;
  buffer.assign(physical.substr(0, kMostFieldBytes + 1));
  while (lines.next_is_continuation()) {
    lines.next(physical);
    if (buffer.size() <= kMostFieldBytes) buffer.append(physical.substr(1, kMostFieldBytes + 1 - buffer.size()));
  }
  cut_field(buffer);
  return buffer;
}

// A quoted-printable value goes on after a soft line break: a '=' at the line's end. The
// whole value is gathered in `value` and the property made to look at it.
void join_soft_breaks(PhysicalLines& lines, Property& property, std::string& value) {
  value.assign(property.value);
  bool soft_break = !value.empty() && value.back() == '=';
  if (soft_break) value.pop_back();
  for (std::string_view physical; soft_break && lines.next(physical);) {
    soft_break = !physical.empty() && physical.back() == '=';
    if (soft_break) physical.remove_suffix(1);
    if (value.size() <= kMostFieldBytes) value.append(physical.substr(0, kMostFieldBytes + 1 - value.size()));
  }
  cut_field(value);
  property.value = value;
}

}  // namespace

ContactsRead read_vcards(std::string_view text, const ContactSink& sink, const ReadProgress& progress) {
  ContactsRead result;
  PhysicalLines lines{text};
  Card card;
  Property property;
  int card_line = 0;
  int depth = 0;             // cards inside the card (a 2.1 AGENT) are not contacts of their own
  std::string unfolded;      // one buffer for every folded line of the file
  std::string quoted_value;  // and one for every quoted-printable value
  for (std::string_view physical; lines.next(physical);) {
    const int line_number = lines.number;
    const std::string_view line = unfold(lines, physical, unfolded);
    if (trimmed_view(line).empty()) continue;
    if (!parse_property(line, property)) continue;  // not a property: a stray line between cards
    if (property.quoted_printable) join_soft_breaks(lines, property, quoted_value);
    const auto vcard_value = [&] { return equals_nocase(trimmed_view(property.value), "vcard"); };
    if (equals_nocase(property.name, "begin") && vcard_value()) {
      if (depth++ == 0) {
        card.clear();
        card_line = line_number;
      }
    } else if (equals_nocase(property.name, "end") && vcard_value()) {
      if (depth == 0) return parse_error(line_number, "END:VCARD without BEGIN:VCARD");
      if (--depth == 0) {
        card.finish();
        if (sink) sink(card.contact);
        else result.contacts.push_back(std::move(card.contact));
        if (progress) progress(lines.pos);
      }
    } else if (depth == 1) {
      take_property(card, property);
    }
  }
  if (depth > 0) return parse_error(card_line, "the card that begins here has no END:VCARD");
  result.ok = true;
  return result;
}
