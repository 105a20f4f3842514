#pragma once
// Code page 437, the PC's character set, and its meeting with Unicode and UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

// The glyph the PC shows for a byte, control codes 0x01-0x1F and 0x7F included
// (0x00 shows as a blank, 0xFF as a no-break space).
char32_t cp437_to_unicode(std::uint8_t byte);

// The CP437 byte that shows this character, or -1 when CP437 has none. Only the
// printable glyphs (0x20-0x7E, 0x80-0xFF) are looked up, so text never turns into
// control codes.
int unicode_to_cp437(char32_t code_point);

void utf8_append(std::string& out, char32_t code_point);

// Decodes one UTF-8 sequence at text[pos] and advances pos past it.
// Returns -1 for an invalid or overlong sequence (pos advanced by one byte) and
// -2 for a sequence cut short by the end of text (pos unchanged).
long utf8_next(std::string_view text, std::size_t& pos);
