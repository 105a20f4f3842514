#pragma once
// telvanto --export vcard|csv [FILE]: the directory (telvanto.dir, or FILE; "-" reads it
// from standard input) on standard output, for phones and address books.
#include <string>
#include <string_view>

// vCard 4.0: per entry a card with FN (the entry's name), one TEL (with a home region the
// first number of the line as a tel: URI in international form, tel:+1-617-555-0100; else
// the digits as dialed) and NOTE (the entry's own text). Blank entries are left out.
std::string directory_as_vcards();
// CSV with the header Name,Phone,Note, one record per entry that is not blank; the phone
// in international form ("+1 617-555-0100") where the region is known.
std::string directory_as_csv();

// Reports on standard error; returns the exit code: 0 done, 1 the directory could not be
// read or written out, 2 an unknown format.
int export_directory(std::string_view format, const char* file);
