/*
 * Takes a row apart around its first digit: the number is stretched from there in both directions,
 * what follows it is the note, and what precedes it is the name with an optional kind in brackets.
 * A row without a digit is all name.
 */
#include "directory/vdir/row_fields.h"

namespace {

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

// What a number is written with, an extension ("ext. 12") aside.
bool is_number_character(char ch) {
  return is_digit(ch) || ch == ' ' || ch == '(' || ch == ')' || ch == '+' || ch == '-' || ch == '.' || ch == '/';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

RowFields row_fields(std::string_view row) {
  RowFields fields;
  std::size_t start = 0;
  while (start < row.size() && !is_digit(row[start])) ++start;
  if (start == row.size()) {
    fields.name = trimmed(row);
    return fields;
  }
  while (start > 0 && (row[start - 1] == '(' || row[start - 1] == '+')) --start;
  std::size_t end = start;
  while (end < row.size()) {
    if (is_number_character(row[end])) ++end;
    else if (row.substr(end).starts_with("ext. ")) end += 5;
    else break;
  }
  // A word that follows the number with a blank is the note's, not the number's.
  std::string_view number = trimmed(row.substr(start, end - start));
  while (!number.empty() && !is_digit(number.back()) && number.back() != ')') number.remove_suffix(1);
  fields.number = number;
  // Counted from the pared number, so what was cut off its end goes to the note: "555 - call"
  // gives "555" and "- call".
  fields.note = trimmed(row.substr(start + number.size()));
  std::string_view name = trimmed(row.substr(0, start));
  if (name.ends_with(')')) {
    const std::size_t open = name.rfind('(');
    // The bracket must open the name or follow a blank, so "Jane(x)" stays whole. For "Doe
    // (mobile)" open is 4 and the label is the 12 - 4 - 2 = 6 characters from 5.
    if (open != std::string_view::npos && (open == 0 || name[open - 1] == ' ')) {
      fields.label = name.substr(open + 1, name.size() - open - 2);
      name = trimmed(name.substr(0, open));
    }
  }
  fields.name = name;
  return fields;
}
