#pragma once
// The line editor: one fixed-width field edited in place at the text position, and the string
// routines it edits with. Only the blank (0x20) separates words.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "tui/input.h"

// Edits the zero-terminated field in place; its length at the call is the field's width and
// stays so. Drawn at the text position in the current colours. Keys typed before the call are
// discarded. Returns the key that ended the editing: Tab, Enter, Esc, F1-F10, Up, Down or Alt
// with a letter other than Q and R (mouse motion gives the arrows, the buttons Enter and Esc).
KeyCode edit_line(char* field);

// The start of the word after index p, or of the last word when none follows (0 for all blanks).
int next_word(std::string_view s, int p);
// The start of the word before index p, or of the word p stands after when p is on blanks.
int prev_word(std::string_view s, int p);
// Pulls the characters after p one place left; the last position gets the zero byte. Returns p.
int delete_char(std::span<char> s, int p);
// Pushes the characters from p one place right, losing the last one, and puts ch at p.
// Returns p + 1.
int insert_char(std::span<char> s, int p, char ch);
// Writes count blanks after position p, moving the rest of the string right.
void insert_blanks(std::string& s, int p, int count);
// Replaces every occurrence of find, searching on after each replacement; returns how many.
// An empty find replaces nothing.
int replace_all(std::string& s, std::string_view find, std::string_view replacement);

// The editing both line editors share, for the dialer's entry editor.
struct FieldEdit {
  std::span<char> field;
  int index = 0;
  bool insert_mode = true;
  // Empty, or one number a cell that the edits move along with the cell's character;
  // a cell written or blanked gets 0. The caller gives the numbers their meaning.
  std::span<std::uint8_t> marks;
  bool paste_filled_end = false;  // this paste has put a character in the field's last position
  bool paste_cut = false;         // the rest of this paste is dropped
};
// Discards the keys already typed and starts a field at index 0 in insert mode.
FieldEdit field_edit_begin(std::span<char> field, std::span<std::uint8_t> marks = {});
// Puts the character at the index, inserted or over the one there by the mode; the index stays.
void field_edit_place(FieldEdit& edit, char ch);
// Writes the whole field at the row and column, puts the text position on the index and sets
// the cursor shape of the mode.
void field_edit_draw(const FieldEdit& edit, int row, int column);
// Acts on an editing key (Backspace, Del, Ins, Home, End, the arrows sideways, Ctrl-Left,
// Ctrl-Right, Ctrl-End, a character 0x20-0xFF); false for any other key, which changes nothing.
bool field_edit_key(FieldEdit& edit, KeyCode key);
// A character of a paste goes in as typed; once the paste has filled the field's last
// position the rest of it is cut, with one beep.
void field_edit_pasted(FieldEdit& edit, KeyCode key, KeyOrigin origin);
