#pragma once
// The words people write before an extension, in the user's language and in English:
// "Durchwahl 12", "App. 23", "poste 4", "interno 7", "toestel 12", "ext. 12", "x12".
#include <string>
#include <string_view>

// Writes each extension word of `language` ("de", "fr", ...) that follows a digit and comes
// before one as "x" and hyphens, the same number of bytes, which the phone library reads as
// an extension mark: "030 123456 Durchwahl 12" becomes "030 123456 x-------- 12".
void mark_extension_words(std::string& text, std::string_view language);

// Whether the text between two runs of digits makes the second the first's extension: an
// extension mark ("x", "ext.", "#", ";ext="), a marked word, blanks and hyphens around it.
bool is_extension_gap(std::string_view gap);
