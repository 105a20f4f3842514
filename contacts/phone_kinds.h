#pragma once
// The kinds of phone numbers (mobile, home, work, fax ...) as address books write them in
// their languages, and as an entry shows them in the user's.
#include <string>
#include <string_view>

// The label for a user reading `language` ("de", "fr", ...; English where there is no table
// of its words): a label of known kinds ("mobile", "home fax", "Mobiltelefon", "privat")
// in that language ("Mobil", "Fax privat"); any other label, the user's own, as written.
std::string label_in_language(std::string_view label, std::string_view language);

// Whether every word of the label is a kind of number in a language the import reads.
bool is_label_of_kinds(std::string_view label);
