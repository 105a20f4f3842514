#pragma once
// Find on the directory screen: a box with a one-line field for the text, and the search
// for the next entry that holds it.
#include <optional>
#include <string>
#include <string_view>

inline constexpr int kFindWidth = 40;  // characters of the find field

// The index of the first entry after entry `from` that contains `text`, A-Z and a-z taken
// alike (as the sort takes them), going round from the last entry to the first and ending
// with entry `from` itself; -1 when no entry holds it (an empty text is held by none).
// `from` may be past the last entry. A text of digits (a plus, blanks, brackets, hyphens,
// dots and slashes between them) also finds an entry that holds that number in another
// form: "0301234567" finds "+49 30 1234567" (number_match.h).
int find_entry(std::string_view text, int from);

// Opens the find box over the list with the last text in its field and lets the user edit
// it. Enter gives the text (trailing blanks removed; it stays for the next find); Esc or the
// right button closes the box and gives nothing. The screen is restored either way.
std::optional<std::string> ask_find_text();
