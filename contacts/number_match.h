#pragma once
// Whether two numbers are the same number however each is written: the one routine that
// caller ID, the calls of an entry, find and the import's duplicates compare numbers with.
#include <string_view>

#include "contacts/phone_numbers.h"

// True when `asked` (a caller's report, a number to find) is the number `kept` (one found on
// a directory line). Where the phone library read both: the same country (a report that
// gives none is from the home region's), and national numbers that are the same, or of which
// one ends with the other where the shorter is still a full subscriber number of seven
// digits at least ("1234567" for "030 1234567", never "67"); the extension aside. A report whose digits are
// the country code and the national number ("41311234567") matches too. Otherwise by the
// digits, leading zeros (a trunk or international prefix) aside: the same digits, or the
// one ending with the other where the shorter has seven digits at least.
bool numbers_match(const NumberKey& kept, const NumberKey& asked);

// The same for two numbers written on their own, read for a user in `region`.
bool same_number(std::string_view kept, std::string_view asked, std::string_view region);
