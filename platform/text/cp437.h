#pragma once
// Code page 437, the PC's character set, and its meeting with Unicode and UTF-8: the table,
// one character at a time, and whole texts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// What CP437 shows for a character it lacks: the small square.
inline constexpr char kCp437Placeholder = '\xFE';

// The byte for a character: ASCII as itself (control codes too), else its CP437 glyph,
// else the placeholder.
char cp437_byte_or_placeholder(char32_t code_point);

// Whether every byte is below 0x80.
bool is_ascii(std::string_view text);
// Whether the text is whole UTF-8: no invalid, overlong or cut-short sequence.
bool utf8_is_valid(std::string_view text);

// The characters of UTF-8 text; an invalid byte is U+FFFD, a sequence cut short by the end
// ends the text.
std::u32string utf8_code_points(std::string_view text);

// UTF-8 as CP437, one byte per character (cp437_byte_or_placeholder; an invalid byte is the
// placeholder). `starts`, when given, receives the offset in `text` of each character.
std::string utf8_to_cp437(std::string_view text, std::vector<std::size_t>* starts = nullptr);

// CP437 as UTF-8: bytes below 0x80 as themselves, the others as their glyphs.
std::string cp437_to_utf8(std::string_view text);
// The same, added to the end of `out`.
void cp437_append_utf8(std::string& out, std::string_view text);
