#include "contacts/contact_entry.h"

#include <algorithm>
#include <cctype>

#include "contacts/phone_numbers.h"
#include "directory/line_name_and_digits.h"
#include "platform/text/cp437.h"

namespace {

template <typename Char>
bool is_digit(Char ch) {
  return ch >= '0' && ch <= '9';
}

struct Substitute {
  char32_t from_first, from_last;
  char32_t to;
};
// Characters CP437 lacks that have a plain stand-in a reader takes for the same.
constexpr std::array kSubstitutes = {
    Substitute{0x00A0, 0x00A0, ' '}, Substitute{0x2000, 0x200A, ' '}, Substitute{0x202F, 0x202F, ' '},
    Substitute{0x2010, 0x2015, '-'}, Substitute{0x2212, 0x2212, '-'}, Substitute{0x2018, 0x201B, '\''},
    Substitute{0x201C, 0x201F, '"'},
};

// Control characters as blanks, the stand-ins above as theirs.
char32_t plain(char32_t c) {
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return ' ';
  for (const Substitute& s : kSubstitutes) {
    if (c >= s.from_first && c <= s.from_last) return s.to;
  }
  return c;
}

// The characters of contact text, with the plain stand-ins.
// Calls `take` with each character of contact text, the plain stand-ins in place.
template <typename Take>
void for_each_character(std::string_view utf8, Take take) {
  for (std::size_t pos = 0; pos < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[pos]);
    if (byte < 0x80) {
      take(byte < 0x20 || byte == 0x7F ? U' ' : static_cast<char32_t>(byte));
      ++pos;
      continue;
    }
    const long c = utf8_next(utf8, pos);
    if (c == -2) break;
    take(plain(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c)));
  }
}

void code_points_into(std::u32string& out, std::string_view utf8) {
  out.clear();
  out.reserve(utf8.size());
  for_each_character(utf8, [&](char32_t c) { out += c; });
}

// The characters of contact text with the blanks at the ends gone and runs of blanks as
// one (and, for a name, without digits), in one pass.
void squeezed_into(std::u32string& out, std::string_view utf8, bool without_digits) {
  out.clear();
  out.reserve(utf8.size());
  for_each_character(utf8, [&](char32_t c) {
    if (without_digits && is_digit(c)) return;
    if (c == U' ' && (out.empty() || out.back() == U' ')) return;
    out += c;
  });
  while (!out.empty() && out.back() == U' ') out.pop_back();
}

std::u32string code_points(std::string_view utf8) {
  std::u32string out;
  code_points_into(out, utf8);
  return out;
}

// Blanks at the ends gone, runs of blanks as one, into `out`.
template <typename Char>
void squeeze_into(std::basic_string<Char>& out, std::basic_string_view<Char> text) {
  out.clear();
  for (Char ch : text) {
    if (ch == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += ch;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
}

template <typename Char>
std::basic_string<Char> without_digits(std::basic_string_view<Char> text) {
  std::basic_string<Char> out;
  for (Char ch : text) {
    if (!is_digit(ch)) out += ch;
  }
  return out;
}

// A name or label as it goes on the line: no digits, blanks squeezed.
void clean_into(std::u32string& out, std::string_view utf8) { squeezed_into(out, utf8, true); }

// A name cut short ends in a letter, not in the blank or comma before the cut-off part.
void cut(std::u32string& text, std::size_t width) {
  if (text.size() > width) text.resize(width);
  while (!text.empty() && (text.back() == U' ' || text.back() == U',' || text.back() == U';')) text.pop_back();
}

// The name text that fits `width` columns, into `line`: the label kept when the name can
// be shortened.
void fit_name(std::u32string& line, const std::u32string& name, const std::u32string& label, std::size_t width) {
  const std::size_t suffix_size = label.empty() ? 0 : (name.empty() ? 1 : 2) + label.size() + 1;
  const auto add_suffix = [&] {
    if (label.empty()) return;
    line += name.empty() ? U"(" : U" (";
    line += label;
    line += U')';
  };
  line = name;
  if (name.size() + suffix_size <= width) {
    add_suffix();
  } else if (suffix_size + 1 < width) {
    cut(line, width - suffix_size);
    add_suffix();
  } else {
    add_suffix();
    cut(line, width);
  }
}

std::string_view line_text(std::string_view line) { return line.substr(0, line.find('\0')); }

// What may stand between a name and its number ("Doe, Jane  (555)", "Doe, Jane +1 555").
template <typename Char>
bool is_number_lead(Char ch) {
  return ch == ' ' || ch == '(' || ch == '+' || ch == '-' || ch == '.' || ch == '/';
}

// The text before the first digit, without the marks that open the number: "(" and "+"
// right before it, or a word of such marks ("Doe, Jane -- 555"). A mark that ends a word of
// the name ("Dental Inc.") stays.
template <typename Char>
void name_before_number(std::basic_string<Char>& out, std::basic_string_view<Char> text) {
  text =
      text.substr(0, static_cast<std::size_t>(std::find_if(text.begin(), text.end(), is_digit<Char>) - text.begin()));
  const auto trim_blanks = [&] {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  };
  while (!text.empty() && (text.back() == '(' || text.back() == '+')) text.remove_suffix(1);
  trim_blanks();
  const std::size_t blank = text.rfind(Char{' '});
  const std::basic_string_view<Char> last_word =
      blank == std::basic_string_view<Char>::npos ? text : text.substr(blank + 1);
  if (std::all_of(last_word.begin(), last_word.end(), is_number_lead<Char>)) text.remove_suffix(last_word.size());
  trim_blanks();
  squeeze_into(out, text);
}

// A word of the line without the digits and the marks of a number around it.
template <typename Char>
std::basic_string<Char> word_without_number(std::basic_string_view<Char> word) {
  if (std::none_of(word.begin(), word.end(), is_digit<Char>)) return std::basic_string<Char>(word);
  std::basic_string<Char> out = without_digits<Char>(word);
  const auto mark = [](Char ch) { return is_number_lead(ch) || ch == ')'; };
  while (!out.empty() && mark(out.back())) out.pop_back();
  const std::size_t first = static_cast<std::size_t>(std::find_if_not(out.begin(), out.end(), mark) - out.begin());
  return out.substr(first);
}

// The name of the line's text, into `words`.
template <typename Char>
void name_into(std::basic_string<Char>& words, std::basic_string_view<Char> text) {
  name_before_number(words, text);
  if (!words.empty()) return;
  // "555-0123 Pizza Roma": the words, without the number's digits and marks around them.
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t end = std::min(text.find(Char{' '}, pos), text.size());
    const std::basic_string<Char> word = word_without_number(text.substr(pos, end - pos));
    if (!word.empty()) {
      if (!words.empty()) words += Char{' '};
      words += word;
    }
    pos = end + 1;
  }
}

template <typename Char>
std::basic_string<Char> name_of(std::basic_string_view<Char> text) {
  std::basic_string<Char> name;
  name_into(name, text);
  return name;
}

// The entry of a line of code points: CP437, blank-padded to the line's width (a longer
// line is cut); the UTF-8 kept where CP437 lacks a character.
ContactEntry entry_of(std::u32string_view line) {
  ContactEntry entry;
  line = line.substr(0, kLineWidth);
  bool lacking = false;
  for (std::size_t k = 0; k < line.size(); ++k) {
    const char32_t c = line[k];
    if (c < 0x80) {
      entry.text[k] = static_cast<char>(c);
      continue;
    }
    const int byte = unicode_to_cp437(c);
    lacking = lacking || byte < 0;
    entry.text[k] = byte < 0 ? kCp437Placeholder : static_cast<char>(byte);
  }
  std::fill(entry.text.begin() + static_cast<std::ptrdiff_t>(line.size()), entry.text.end(), ' ');
  if (lacking) {
    for (const char32_t c : line) utf8_append(entry.original, c);
    entry.original.append(kLineWidth - line.size(), ' ');
  }
  return entry;
}

// The texts an entry is built from, kept from one contact to the next: an import of
// thousands of contacts makes no allocation for each.
struct EntryParts {
  std::u32string tail, number, digits, name, label, line;
};

EntryParts& entry_parts() {
  static EntryParts parts;
  return parts;
}

}  // namespace

std::string utf8_from_cp437(std::string_view text) {
  std::string blanked(text);
  for (char& ch : blanked) {
    if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ch = ' ';
  }
  return cp437_to_utf8(blanked);
}

ContactEntry contact_entry(std::string_view name, const ContactPhone& phone, std::string_view note) {
  EntryParts& parts = entry_parts();
  std::u32string& tail = parts.tail;
  std::u32string& number = parts.number;
  squeezed_into(tail, note, false);
  squeezed_into(number, phone.number, false);
  // "1-800-FLOWERS" is dialed 1-800-356-9377: the letters follow the number, for the reader.
  if (const std::string vanity = vanity_number(phone.number); !vanity.empty()) {
    const std::size_t first_letter = static_cast<std::size_t>(
        std::find_if(number.begin(), number.end(),
                     [](char32_t c) { return c < 0x80 && std::isalpha(static_cast<int>(c)); }) -
        number.begin());
    tail = number.substr(first_letter) + (tail.empty() ? U"" : U" ") + tail;
    code_points_into(number, vanity);
  }
  std::u32string& digits = parts.digits;
  digits.clear();
  for (const char32_t c : number) {
    if (is_digit(c)) digits += c;
  }
  ContactEntry entry;
  if (digits.empty()) {
    entry.problem = EntryProblem::no_number;
    return entry;
  }
  if (number.size() > kLineWidth - 1) number = digits;
  if (number.size() > kLineWidth - 1) {
    entry.problem = EntryProblem::number_too_long;
    return entry;
  }
  const std::size_t number_column = std::min<std::size_t>(kNameColumns, kLineWidth - number.size());
  clean_into(parts.name, name);
  clean_into(parts.label, phone.label);
  std::u32string& line = parts.line;
  fit_name(line, parts.name, parts.label, number_column - 1);
  line.resize(number_column, U' ');
  line += number;
  if (!tail.empty() && line.size() + 1 < kLineWidth) {
    line += U' ';
    line += tail;
  }
  return entry_of(line);
}

std::optional<ContactEntry> entry_of_own_export(const Contact& contact, std::string_view region) {
  if (contact.phones.size() != 1 || contact.note.empty()) return std::nullopt;
  std::string line;
  for (char32_t c : code_points(contact.note)) line += cp437_byte_or_placeholder(c);
  if (line.size() > kLineWidth || entry_name_in_utf8(contact.note) != contact.name) return std::nullopt;
  const std::string& number = contact.phones.front().number;
  std::string digits;
  for (char c : number) {
    if (is_digit(c)) digits += c;
  }
  bool same_number = !digits.empty() && line_digits(line) == digits;
  if (!same_number && !region.empty()) {
    const std::vector<LineNumber> found = numbers_on_line(line, region);
    same_number = !found.empty() && found.front().tel_uri == tel_uri_of(number, region);
  }
  if (!same_number) return std::nullopt;
  return entry_of(code_points(contact.note));
}

std::string line_digits(std::string_view line) {
  DialDigits digits;
  const int count = extract_digits(line, digits);
  return std::string(digits.data(), static_cast<std::size_t>(count));
}

std::string entry_name(std::string_view line) { return name_of(line_text(line)); }

std::string entry_name_in_utf8(std::string_view utf8_line) {
  const std::u32string text = utf8_code_points(utf8_line);
  std::string out;
  for (char32_t c : name_of<char32_t>(text)) utf8_append(out, c);
  return out;
}

void entry_identity_into(std::string& identity, std::string_view line) {
  name_into(identity, line_text(line));
  for (char& ch : identity) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  identity += '\0';
  // The digits the dialer dials, looked for up to the line's last character that is not a
  // blank: the blanks an entry is padded with hold none.
  const std::string_view text = line_text(line);
  DialDigits digits;
  identity.append(digits.data(),
                  static_cast<std::size_t>(extract_digits(text.substr(0, text.find_last_not_of(' ') + 1), digits)));
}

std::string entry_identity(std::string_view line) {
  std::string identity;
  entry_identity_into(identity, line);
  return identity;
}
