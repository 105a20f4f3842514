#pragma once
// The characters behind an entry's placeholder cells: a UTF-8 directory (or an imported
// contact) may hold characters that CP437 lacks, which the screen shows as one placeholder
// cell each. They are kept per cell, only for the entries that have them, and move with
// their cells through editing, so the save, the call log and printing write them again.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "directory/directory.h"

// Marks the characters behind an entry's cells with the bytes `utf8` holds for the entry,
// one character per cell (its bytes in the file, or an imported line); a cell that shows
// its own character keeps none. Replaces what the entry kept before.
void entry_set_original(DirectoryLine& line, std::string_view utf8);

// The entry's 80 characters in UTF-8, each placeholder that has one as the character
// behind it; "" for an entry that keeps none.
std::string entry_original(const DirectoryLine& line);

// Appends the UTF-8 of the entry's first `count` cells: each placeholder that has one as the
// character behind it, bytes below 0x80 as themselves, the others as their CP437 glyphs.
void append_cells_utf8(std::string& out, const DirectoryLine& line, std::size_t count);

// The character behind the placeholder in this cell, or 0 when the cell shows its own.
char32_t hidden_character(const DirectoryLine& line, int cell);

// Whether some entry of the list keeps a character behind a placeholder.
bool directory_has_hidden_characters();

// Drops what the entries of the file loaded before kept.
void forget_hidden_characters();

// One mark a cell while an entry is edited: 0 for a cell that shows its own character, else
// which of the characters behind the placeholders stands there. The editor moves the marks
// with their cells and clears the mark of a cell it writes.
using CellMarks = std::array<std::uint8_t, kLineWidth>;
CellMarks entry_cell_marks(const DirectoryLine& line);
// After a kept edit: the characters whose marks still stand on a placeholder cell stay,
// in their new cells; the others are gone.
void entry_keep_marked(DirectoryLine& line, const CellMarks& marks);
