/*
 * Builds reproducible directory text from a line index alone: no randomness or state, so the same
 * k gives the same line and a shorter list is a prefix of a longer one. The index picks a name,
 * area code, last two digits and an occasional note from fixed tables, and the lines are then
 * joined into file content.
 */
#include "bench/support/directory_lines.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

constexpr auto kSurnames = std::to_array<std::string_view>({
    "Abercrombie", "Bellweather", "Castellane", "Drummond",  "Ellery",    "Fairweather", "Galloway", "Holloway",
    "Ingleby",     "Jessop",      "Kilbride",   "Lockhart",  "Mallory",   "Northcott",   "Ormsby",   "Pennington",
    "Quarrie",     "Radcliffe",   "Sheffield",  "Tremayne",  "Upton",     "Villiers",    "Whitmore", "Yardley",
    "Zouche",      "Ashdown",     "Brackley",   "Cromarty",  "Dunstable", "Esterhazy",   "Fenwick",  "Grantham",
    "Hartigan",    "Ives",        "Kemble",     "Lindqvist", "Moreau",    "Nakashima",   "Okonkwo",  "Petrakis",
});
constexpr auto kGivenNames = std::to_array<std::string_view>({
    "Alice", "Bernard", "Camille", "Desmond", "Edith",  "Felix", "Greta", "Hugo",     "Imogen",  "Jonas",
    "Katya", "Leon",    "Mirela",  "Nolan",   "Odette", "Piers", "Quinn", "Rosalind", "Stellan", "Tamsin",
    "Ulric", "Vera",    "Wilbur",  "Xenia",   "Yusuf",  "Zelda", "Ansel", "Bettina",  "Corin",   "Dagny",
});
constexpr auto kAreaCodes = std::to_array<std::string_view>({
    "212",
    "305",
    "415",
    "503",
    "617",
    "713",
    "808",
    "907",
    "206",
    "312",
    "404",
    "512",
    "602",
    "702",
    "801",
    "919",
});
constexpr auto kNotes = std::to_array<std::string_view>({
    "work",
    "cell",
    "home",
    "after 6 pm",
    "fax",
    "office",
    "weekends only",
    "ask for the front desk",
});
constexpr int kNameColumns = 26;

// Keeps the last two decimal digits, zero-filled (5 gives "05"); n must not be negative.
std::string two_digits(int n) { return {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)}; }

// Reads k as a mixed-radix number: surname fastest, then given name, then initial. 40 * 30 * 26
// gives 31200 names before a repeat, so shortening a table lowers that limit. For k = 1241:
// surname 1, given name 1, initial 1, "Bellweather, Bernard B.".
std::string name_of(int k) {
  const auto surnames = static_cast<int>(kSurnames.size());
  const auto given = static_cast<int>(kGivenNames.size());
  std::string name(kSurnames[static_cast<std::size_t>(k % surnames)]);
  name += ", ";
  name += kGivenNames[static_cast<std::size_t>(k / surnames % given)];
  const int initial = k / (surnames * given) % 26;
  // The first 1200 names carry no initial, so "A." never appears.
  if (initial > 0) {
    name += ' ';
    name += static_cast<char>('A' + initial);
    name += '.';
  }
  return name;
}

}  // namespace

std::string directory_line(int k) {
  std::string line = name_of(k);
  // Leaves at least one blank before the number, even after a name that fills the column.
  line.resize(std::max<std::size_t>(line.size() + 1, kNameColumns), ' ');
  line += "(";
  line += kAreaCodes[static_cast<std::size_t>(k) % kAreaCodes.size()];
  // 37 shares no factor with 100, so 100 successive lines get different endings; 1241 * 37 = 45917
  // gives 17.
  line += ") 555-01" + two_digits(k * 37);
  if (k % 5 == 0) {
    line += "   ";
    line += kNotes[static_cast<std::size_t>(k / 5) % kNotes.size()];
  }
  return line;
}

std::vector<std::string> directory_lines(int count) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) lines.push_back(directory_line(k));
  return lines;
}

std::string directory_file_text(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets its LF too; no lines give an empty text.
  for (const std::string& line : lines) text += line + "\n";
  return text;
}
