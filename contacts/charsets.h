#pragma once
// The character sets contact files arrive in, turned into UTF-8.
#include <string>
#include <string_view>

// `charset` as a vCard names it ("UTF-8", "ISO-8859-1", "windows-1252", ...), or empty
// when the file does not say. Text that is valid UTF-8 is kept; otherwise, and for the
// Latin sets, the bytes are read as Windows-1252 (a superset of ISO-8859-1's printable
// characters, which is what mail programs on Windows write).
std::string to_utf8(std::string_view bytes, std::string_view charset = {});

// UTF-16 text with its byte order mark, as UTF-8. Returns false when `bytes` does not
// start with a UTF-16 byte order mark.
bool utf16_to_utf8(std::string_view bytes, std::string& out);
