/*
 * Builds directory lines in CP437 from contacts and reads names and numbers back out of lines.
 * contact_entry converts the UTF-8 fields, settles the number first and fits the name and label
 * into the columns left of it. entry_name, line_digits and entry_identity go the other way and
 * also cope with lines typed freely. Both sides share one rule: a digit on a line belongs to the
 * number, so names and labels lose theirs before they are placed.
 */
#include "dialer/contact_entry.h"

#include <algorithm>
#include <cctype>

#include "platform/cp437.h"

namespace {

constexpr char kPlaceholder = static_cast<char>(0xFE);

// Compares directly because CP437 bytes above 0x7F can be negative as char, which std::isdigit
// does not accept.
bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

struct Substitute {
  char32_t from_first, from_last;
  char to;
};
// Characters CP437 lacks that have a plain stand-in a reader takes for the same.
constexpr std::array kSubstitutes = {
    Substitute{0x00A0, 0x00A0, ' '},  Substitute{0x2000, 0x200A, ' '}, Substitute{0x202F, 0x202F, ' '},
    Substitute{0x2010, 0x2015, '-'},  Substitute{0x2212, 0x2212, '-'}, Substitute{0x2018, 0x201B, '\''},
    Substitute{0x201C, 0x201F, '"'},
};

char cp437_of(char32_t c) {
  // Controls become blanks first, so a tab or line break in a contact does not end up inside the
  // line.
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return ' ';
  if (c < 0x80) return static_cast<char>(c);
  // Tried before the CP437 lookup, so that U+00A0 turns into a plain blank, which squeezed can
  // fold.
  for (const Substitute& s : kSubstitutes) {
    if (c >= s.from_first && c <= s.from_last) return s.to;
  }
  const int byte = unicode_to_cp437(c);
  return byte < 0 ? kPlaceholder : static_cast<char>(byte);
}

// Blanks at the ends gone, runs of blanks as one.
std::string squeezed(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (ch == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += ch;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string without_digits(std::string_view text) {
  std::string out;
  for (char ch : text) {
    if (!is_digit(ch)) out += ch;
  }
  return out;
}

// The name text that fits `width` columns: the label kept when the name can be shortened.
std::string fitted_name(const std::string& name, const std::string& label, std::size_t width) {
  const std::string suffix = label.empty() ? "" : (name.empty() ? "(" : " (") + label + ")";
  if (name.size() + suffix.size() <= width) return name + suffix;
  // Taken when at least two columns are left for the name. At width 12, "Doe, Jane" with " (work)"
  // (7) keeps 5 characters, "Doe, ", squeezed to "Doe,", and gives "Doe, (work)".
  if (suffix.size() + 1 < width) return squeezed(name.substr(0, width - suffix.size())) + suffix;
  return squeezed((name + suffix).substr(0, width));
}

std::string_view line_text(std::string_view line) { return line.substr(0, line.find('\0')); }

// What may stand between a name and its number ("Doe, Jane  (555)", "Doe, Jane +1 555").
bool is_number_lead(char ch) { return ch == ' ' || ch == '(' || ch == '+' || ch == '-' || ch == '.' || ch == '/'; }

std::string name_before_number(std::string_view text) {
  const std::size_t first_digit = static_cast<std::size_t>(std::find_if(text.begin(), text.end(), is_digit) - text.begin());
  // With no digit this keeps the whole text; with a digit in front it leaves nothing, which sends
  // entry_name to its search word by word. ')' is no lead, so "Doe (work)  555" keeps its label.
  text = text.substr(0, first_digit);
  while (!text.empty() && is_number_lead(text.back())) text.remove_suffix(1);
  return squeezed(text);
}

// A word of the line without the digits and the marks of a number around it.
std::string word_without_number(std::string_view word) {
  // A word without digits keeps its marks, so "(work)" stays whole, while "(555)Bob" becomes
  // "()Bob" and then "Bob".
  if (std::none_of(word.begin(), word.end(), is_digit)) return std::string(word);
  std::string out = without_digits(word);
  const auto mark = [](char ch) { return is_number_lead(ch) || ch == ')'; };
  while (!out.empty() && mark(out.back())) out.pop_back();
  const std::size_t first = static_cast<std::size_t>(std::find_if_not(out.begin(), out.end(), mark) - out.begin());
  return out.substr(first);
}

}  // namespace

std::string cp437_from_utf8(std::string_view text) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const long c = utf8_next(text, pos);
    if (c == -2) break;
    out += c < 0 ? kPlaceholder : cp437_of(static_cast<char32_t>(c));
  }
  return out;
}

std::string utf8_from_cp437(std::string_view text) {
  std::string out;
  for (char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7F) out += ' ';
    else if (byte < 0x80) out += ch;
    else utf8_append(out, cp437_to_unicode(byte));
  }
  return out;
}

ContactEntry contact_entry(std::string_view name, const ContactPhone& phone) {
  ContactEntry entry;
  std::string number = squeezed(cp437_from_utf8(phone.number));
  if (line_digits(number).empty()) {
    entry.problem = EntryProblem::no_number;
    return entry;
  }
  // A number too wide as written gets a second chance as bare digits. The limit keeps kLineWidth -
  // number.size() at 1 or more, so a column is left before the number.
  if (number.size() > kLineWidth - 1) number = line_digits(number);
  if (number.size() > kLineWidth - 1) {
    entry.problem = EntryProblem::number_too_long;
    return entry;
  }
  const std::size_t number_column = std::min<std::size_t>(kNameColumns, kLineWidth - number.size());
  // The name gets one column less than the space before the number, so a blank stays between them
  // even when the name is cut.
  const std::string shown = fitted_name(squeezed(without_digits(cp437_from_utf8(name))),
                                        squeezed(without_digits(cp437_from_utf8(phone.label))), number_column - 1);
  entry.text.fill(' ');
  std::copy(shown.begin(), shown.end(), entry.text.begin());
  std::copy(number.begin(), number.end(), entry.text.begin() + static_cast<std::ptrdiff_t>(number_column));
  return entry;
}

std::string line_digits(std::string_view line) {
  std::string digits;
  for (char ch : line_text(line)) {
    if (is_digit(ch)) digits += ch;
  }
  return digits;
}

std::string entry_name(std::string_view line) {
  const std::string_view text = line_text(line);
  if (std::string name = name_before_number(text); !name.empty()) return name;
  // "555-0123 Pizza Roma": the words, without the number's digits and marks around them.
  std::string words;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    const std::string word = word_without_number(text.substr(pos, end - pos));
    if (!word.empty()) words += (words.empty() ? "" : " ") + word;
    // May pass the end, which stops the loop. Two blanks in a row give an empty word, skipped
    // above.
    pos = end + 1;
  }
  return words;
}

// Makes a key that ignores ASCII case and number punctuation: "DOE, JANE 555-0123" and "Doe, Jane
// (555) 0123" both give "doe, jane", a NUL and "5550123". line_text cuts at a NUL, so neither part
// holds one and the separator is unambiguous.
std::string entry_identity(std::string_view line) {
  std::string name = entry_name(line);
  for (char& ch : name) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return name + '\0' + line_digits(line);
}
