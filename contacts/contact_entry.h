#pragma once
// Directory entries made from contacts, and the name and number read back from an entry,
// laid out so that the dialer dials exactly the number: the name in the first 39 columns
// without a digit, then the number.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "contacts/contacts.h"
#include "directory/directory.h"
#include "directory/line_name_and_digits.h"  // kNameColumns: what the call log takes as the name

enum class EntryProblem { none, no_number, number_too_long };

struct ContactEntry {
  EntryProblem problem = EntryProblem::none;
  std::array<char, kLineWidth> text{};  // CP437, blank-padded
  // The line in UTF-8 where it holds characters CP437 lacks (shown as the placeholder),
  // so that a UTF-8 directory file keeps them; empty otherwise.
  std::string original;
};

// "Doe, Jane (mobile)" from column 1 and the number from column 40 (further left when the
// number is longer than 41 characters). Digits in the name and label are left out, since
// every digit of an entry is dialed; a name too long is shortened, never the number; a
// number of more than 79 characters keeps only its digits. Characters CP437 lacks show as
// the placeholder square and are kept in `original`.
// A note follows the number where it fits, and so do the letters of a vanity number, whose
// number is written with their keypad digits ("1-800-356-9377 FLOWERS").
ContactEntry contact_entry(std::string_view name, const ContactPhone& phone, std::string_view note = {});

// The entry a contact of telvanto's own export stands for: a note that is a whole entry,
// with the contact's name and its one number on it, is taken as the entry's text, so that
// an export imported again gives back every entry as it was. Nothing for other contacts.
std::optional<ContactEntry> entry_of_own_export(const Contact& contact, std::string_view region);

// Every digit of the line (up to 80 characters), in order, as the dialer dials them.
std::string line_digits(std::string_view line);

// The name an entry shows: the text before its first digit, without the blanks and the
// opening bracket or plus sign before the number; for an entry that starts with its number,
// the words of the line that are not part of a number.
std::string entry_name(std::string_view line);
// The same for an entry's line in UTF-8, as a UTF-8 file holds it.
std::string entry_name_in_utf8(std::string_view utf8_line);

// Name (as entry_name gives it) and digits, the way entries are told apart: two entries
// with the same name (case, and the width of blank runs, aside) and the same digits are
// the same entry.
std::string entry_identity(std::string_view line);
// The same into `identity`, whose room is used again: for many entries in a row.
void entry_identity_into(std::string& identity, std::string_view line);

// UTF-8 from CP437 text, as an export writes it: control characters become blanks.
std::string utf8_from_cp437(std::string_view text);
