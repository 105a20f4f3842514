#pragma once
// telvanto --export vcard|csv [FILE]: the directory (telvanto.dir, or FILE; "-" reads it
// from standard input) on standard output, for phones and address books.
#include <string>
#include <string_view>

// Per entry a card with a UID that stays the same from export to export, FN and N (the
// entry's name), one TEL typed by the kind the name gives ("(mobile)": cell; else voice) and
// NOTE (the entry's own text). The number is, with a home region, the first number of the
// line in international form, else the digits as dialed: in vCard 3.0 as text
// ("+1 617-555-0100"), in 4.0 as a tel: URI (tel:+1-617-555-0100). Blank entries are left out.
enum class VCardVersion { v3, v4 };
std::string directory_as_vcards(VCardVersion version = VCardVersion::v3);
// CSV with the header Name,Phone,Note, one record per entry that is not blank; the phone
// in international form ("+1 617-555-0100") where the region is known.
std::string directory_as_csv();

// Reports on standard error; returns the exit code: 0 done, 1 the directory could not be
// read or written out, 2 an unknown format.
int export_directory(std::string_view format, const char* file);
