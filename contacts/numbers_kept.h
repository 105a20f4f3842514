#pragma once
// The numbers on each directory entry, found once and kept for as long as the entry's text
// stays as it is, so that a caller's report or a find compares keys rather than reading
// every line again; and the entry that holds a number.
#include <string_view>
#include <vector>

#include "contacts/phone_numbers.h"
#include "directory/directory.h"

// The keys of the numbers on the entry, for the home region and language.
const std::vector<NumberKey>& numbers_kept(const DirectoryLine& line);

// Whether a number on the entry is `asked` (numbers_match).
bool entry_holds_number(const DirectoryLine& line, const NumberKey& asked);

// The first entry after entry `from` (going round, ending with `from` itself; -1 starts at
// the first) that holds the number; -1 for none.
int entry_with_number(const NumberKey& asked, int from = -1);

// Lets every kept number go (tests, a region changed).
void numbers_kept_forget();
