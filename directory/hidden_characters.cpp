/*
 * Remembers, for the entries that need it, the Unicode characters whose cells show the CP437
 * placeholder. An entry's `original` is 0 or a one-based index into the shared list `kept`, and
 * store() is what assigns it here. entry_set_original fills a list from UTF-8, and
 * hidden_character and append_cells_utf8 read it back. An edit takes entry_cell_marks first and
 * hands the shifted marks to entry_keep_marked afterwards.
 */
#include "directory/hidden_characters.h"

#include <vector>

#include "platform/text/cp437.h"

namespace {

struct HiddenCharacter {
  std::uint8_t cell;
  char32_t code_point;
};
using HiddenCharacters = std::vector<HiddenCharacter>;  // in cell order

// What the entries keep (DirectoryLine::original - 1). An entry moved or sorted keeps its
// number; one whose characters change takes a new one, since an entry as read that it was
// copied from (DirectoryLine::as_read) keeps the old. Numbers given up stay unused until
// the next file loads.
std::vector<HiddenCharacters> kept;

bool is_placeholder(const DirectoryLine& line, std::size_t cell) { return line.text[cell] == kCp437Placeholder; }

void store(DirectoryLine& line, HiddenCharacters characters) {
  if (characters.empty()) {
    line.original = 0;
  } else {
    // push_back can move the whole list, so a pointer from characters_of must not be used after
    // this call. The size after the append is the new one-based number: the first list stored gets
    // 1.
    kept.push_back(std::move(characters));
    line.original = static_cast<std::uint32_t>(kept.size());
  }
}

const HiddenCharacters* characters_of(const DirectoryLine& line) {
  return line.original == 0 ? nullptr : &kept[line.original - 1];
}

}  // namespace

void entry_set_original(DirectoryLine& line, std::string_view utf8) {
  HiddenCharacters characters;
  const std::u32string code_points = utf8_code_points(utf8);
  // 'a' followed by U+4E2D stores {1, U+4E2D} when text[1] is the placeholder, and nothing when
  // that cell holds another byte.
  for (std::size_t cell = 0; cell < code_points.size() && cell < static_cast<std::size_t>(kLineWidth); ++cell) {
    const char32_t c = code_points[cell];
    // The placeholder glyph itself is a character CP437 has: its cell shows it.
    if (c >= 0x80 && unicode_to_cp437(c) < 0 && is_placeholder(line, cell))
      characters.push_back({static_cast<std::uint8_t>(cell), c});
  }
  store(line, std::move(characters));
}

std::string entry_original(const DirectoryLine& line) {
  if (characters_of(line) == nullptr) return {};
  std::string out;
  append_cells_utf8(out, line, kLineWidth);
  return out;
}

void append_cells_utf8(std::string& out, const DirectoryLine& line, std::size_t count) {
  for (std::size_t cell = 0; cell < count && cell < static_cast<std::size_t>(kLineWidth); ++cell) {
    const auto byte = static_cast<unsigned char>(line.text[cell]);
    if (const char32_t hidden = hidden_character(line, static_cast<int>(cell)); hidden != 0) utf8_append(out, hidden);
    else if (byte < 0x80) out += static_cast<char>(byte);
    else utf8_append(out, cp437_to_unicode(byte));
  }
}

char32_t hidden_character(const DirectoryLine& line, int cell) {
  const HiddenCharacters* characters = characters_of(line);
  // An entry may still keep a character for a cell that has since been overwritten, so the cell
  // must show the placeholder now for its character to count.
  if (characters == nullptr || cell < 0 || cell >= kLineWidth || !is_placeholder(line, static_cast<std::size_t>(cell)))
    return 0;
  for (const HiddenCharacter& hidden : *characters)
    if (hidden.cell == cell) return hidden.code_point;
  return 0;
}

bool directory_has_hidden_characters() {
  for (const auto& entry : directory().entries)
    if (entry->original != 0) return true;
  return false;
}

// Entries with a nonzero `original` must not be read after this: their numbers would index lists
// that are gone.
void forget_hidden_characters() { kept.clear(); }

CellMarks entry_cell_marks(const DirectoryLine& line) {
  CellMarks marks{};
  if (const HiddenCharacters* characters = characters_of(line)) {
    for (std::size_t k = 0; k < characters->size(); ++k)
      marks[(*characters)[k].cell] = static_cast<std::uint8_t>(k + 1);
  }
  return marks;
}

void entry_keep_marked(DirectoryLine& line, const CellMarks& marks) {
  const HiddenCharacters* characters = characters_of(line);
  if (characters == nullptr) return;
  HiddenCharacters moved;
  for (std::size_t cell = 0; cell < marks.size(); ++cell) {
    // A mark of 1 that the editor moved from cell 3 to cell 4 stores the first character again,
    // now for cell 4.
    if (marks[cell] == 0 || marks[cell] > characters->size() || !is_placeholder(line, cell)) continue;
    moved.push_back({static_cast<std::uint8_t>(cell), (*characters)[marks[cell] - 1].code_point});
  }
  store(line, std::move(moved));
}
