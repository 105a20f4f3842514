/*
 * Edits a fixed-width field in the caller's own buffer, one key at a time. The loop in edit_line
 * draws the field, waits for input, sends pasted characters down one path and typed keys down
 * another, and returns on a key that ends the edit. Both paths change the same FieldEdit, whose
 * index stays on an existing cell while the field has any width. Edits shift or blank characters
 * but keep the length, and optional marks move in step with them.
 */
#include "tui/lineedit.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/console.h"
#include "platform/pc/key_services.h"
#include "tui/screen.h"

namespace {

constexpr std::uint16_t kUnderlineCursor = 0x0707, kBlockCursor = 0x0007;

bool is_blank(char ch) { return ch == ' '; }

int width_of(const FieldEdit& edit) { return static_cast<int>(edit.field.size()); }

// The three rows of Alt with a letter on the keyboard: Q-P, A-L, Z-M.
bool is_alt_letter(KeyCode key) {
  return (key >= 0x1000 && key <= 0x1900) || (key >= 0x1E00 && key <= 0x2600) || (key >= 0x2C00 && key <= 0x3200);
}

// Left and Right are not here because they move within the field. Alt-Q and Alt-R do not end the
// edit either; field_edit_key then refuses them and edit_line just waits again.
bool ends_line_edit(KeyCode key) {
  if (key == kTab || key == kEnter || key == kEsc || key == kUp || key == kDown) return true;
  if (key >= kF1 && key <= kF10) return true;
  return is_alt_letter(key) && key != kAltQ && key != kAltR;
}

// Just after the last non-blank, or the last position when that is the last character; 0 when
// the field is blank or only its first character is not.
int end_index(std::span<const char> field) {
  int last = static_cast<int>(field.size()) - 1;
  while (last >= 0 && is_blank(field[static_cast<std::size_t>(last)])) --last;
  // In a field of five, "ab" gives 2, the blank after b, while "abcde" gives 4, since the index
  // may not pass the last cell.
  if (last <= 0) return 0;
  return std::min(last + 1, static_cast<int>(field.size()) - 1);
}

// Marks of any other length than the field's are ignored, so the shifts below need no bounds of
// their own.
bool has_marks(const FieldEdit& edit) { return edit.marks.size() == edit.field.size(); }

void delete_at_index(FieldEdit& edit) {
  delete_char(edit.field, edit.index);
  // delete_char leaves a zero byte in the last cell. In edit_line's zero-terminated buffer that
  // would shorten the string, so a blank replaces it to keep the width.
  edit.field.back() = ' ';
  if (!has_marks(edit)) return;
  const auto at = edit.marks.begin() + edit.index;
  std::copy(at + 1, edit.marks.end(), at);
  edit.marks.back() = 0;
}

void blank_from_index(FieldEdit& edit) {
  std::fill(edit.field.begin() + edit.index, edit.field.end(), ' ');
  if (has_marks(edit)) std::fill(edit.marks.begin() + edit.index, edit.marks.end(), 0);
}

void type_character(FieldEdit& edit, char ch) {
  field_edit_place(edit, ch);
  // The index stops on the last cell, so further typing replaces that character: "abcd" typed into
  // a blank field of three leaves "abd".
  edit.index = std::min(edit.index + 1, width_of(edit) - 1);
}

}  // namespace

int next_word(std::string_view s, int p) {
  const int n = static_cast<int>(s.size());
  auto at = [&](int i) { return s[static_cast<std::size_t>(i)]; };
  while (p < n && !is_blank(at(p))) ++p;
  while (p < n && is_blank(at(p))) ++p;
  if (p < n) return p;
  // No word follows, so search back from the end for the last one. In "ab cd " both index 3 and
  // index 5 give 3, so the result can lie before p.
  p = n - 1;
  while (p >= 0 && is_blank(at(p))) --p;
  while (p >= 0 && !is_blank(at(p))) --p;
  return p + 1;
}

// First leaves the word p is in, then the blanks before it, then runs past the start of the word
// found and steps forward onto it. In "ab cd ef", index 7 goes to 5, 4, 2 and returns 3. From
// inside the first word it returns that word's start; all blanks give 0.
int prev_word(std::string_view s, int p) {
  const int n = static_cast<int>(s.size());
  if (n == 0) return 0;
  p = std::clamp(p, 0, n - 1);
  auto at = [&](int i) { return s[static_cast<std::size_t>(i)]; };
  while (p != 0 && !is_blank(at(p))) --p;
  while (p != 0 && is_blank(at(p))) --p;
  while (p >= 0 && !is_blank(at(p))) --p;
  while (p < 0 || (p < n && is_blank(at(p)))) ++p;
  return p == n ? 0 : p;
}

int delete_char(std::span<char> s, int p) {
  const auto from = static_cast<std::size_t>(p);
  if (p < 0 || from >= s.size()) return p;
  std::copy(s.begin() + static_cast<std::ptrdiff_t>(from) + 1, s.end(), s.begin() + static_cast<std::ptrdiff_t>(from));
  s.back() = '\0';
  return p;
}

int insert_char(std::span<char> s, int p, char ch) {
  const auto at = static_cast<std::size_t>(p);
  if (p < 0 || at >= s.size()) return p + 1;
  // Copies from the end backwards because the ranges overlap and the characters move right.
  std::copy_backward(s.begin() + static_cast<std::ptrdiff_t>(at), s.end() - 1, s.end());
  s[at] = ch;
  return p + 1;
}

void insert_blanks(std::string& s, int p, int count) {
  if (count <= 0 || p < -1) return;
  // A p of -1 puts the blanks in front, and a p beyond the end appends them.
  const auto after = std::min(static_cast<std::size_t>(p + 1), s.size());
  s.insert(after, static_cast<std::size_t>(count), ' ');
}

int replace_all(std::string& s, std::string_view find, std::string_view replacement) {
  if (find.empty()) return 0;
  int count = 0;
  for (std::size_t at = s.find(find); at != std::string::npos; at = s.find(find, at)) {
    s.replace(at, find.size(), replacement);
    // Steps over the text just written, so a replacement that contains find cannot match itself:
    // "a" to "aa" turns "aba" into "aabaa" and returns 2.
    at += replacement.size();
    ++count;
  }
  return count;
}

FieldEdit field_edit_begin(std::span<char> field, std::span<std::uint8_t> marks) {
  keyboard_flush();
  // The spans only view the caller's memory, which must outlive the edit.
  return FieldEdit{field, 0, true, marks};
}

void field_edit_place(FieldEdit& edit, char ch) {
  const auto at = static_cast<std::size_t>(edit.index);
  if (at >= edit.field.size()) return;
  if (edit.insert_mode) {
    insert_char(edit.field, edit.index, ch);
    if (has_marks(edit)) std::copy_backward(edit.marks.begin() + edit.index, edit.marks.end() - 1, edit.marks.end());
  } else {
    edit.field[at] = ch;
  }
  if (has_marks(edit)) edit.marks[at] = 0;
}

void field_edit_draw(const FieldEdit& edit, int row, int column) {
  set_text_position(row, column);
  out_text(std::string_view(edit.field.data(), edit.field.size()));
  // Writing the field moved the text position, so it is set again to put the cursor on the index.
  set_text_position(row, column + edit.index);
  set_cursor_shape(edit.insert_mode ? kUnderlineCursor : kBlockCursor);
}

bool field_edit_key(FieldEdit& edit, KeyCode key) {
  // Also keeps an empty span away from the code below, where a width of 0 would clamp the index to
  // -1.
  if (edit.field.empty()) return key >= 0x20 && key <= 0xFF;  // nothing to edit in a field of no width
  const std::string_view text(edit.field.data(), edit.field.size());
  switch (key) {
    case kBackspace:
      if (edit.index > 0) {
        --edit.index;
        delete_at_index(edit);
      }
      return true;
    case kDel: delete_at_index(edit); return true;
    case kIns: edit.insert_mode = !edit.insert_mode; return true;
    case kHome: edit.index = 0; return true;
    case kEnd: edit.index = end_index(edit.field); return true;
    case kLeft: edit.index = std::max(edit.index - 1, 0); return true;
    case kRight: edit.index = std::min(edit.index + 1, width_of(edit) - 1); return true;
    case kCtrlLeft: edit.index = prev_word(text, edit.index); return true;
    case kCtrlRight: edit.index = next_word(text, edit.index); return true;
    case kCtrlEnd: blank_from_index(edit); return true;
    default: break;
  }
  if (key < 0x20 || key > 0xFF) return false;
  type_character(edit, static_cast<char>(key));
  return true;
}

void field_edit_pasted(FieldEdit& edit, KeyCode key, KeyOrigin origin) {
  if (origin == KeyOrigin::paste_start) edit.paste_filled_end = edit.paste_cut = false;
  if (edit.paste_cut || edit.field.empty() || key < 0x20 || key > 0xFF) return;
  if (edit.paste_filled_end) {
    edit.paste_cut = true;
    console_write("\a\a\a");
    return;
  }
  // Taken before typing, because the index already rests on the last cell once the one before it
  // is filled. Pasting "abcde" into a field of three from index 0 writes abc, beeps at d and drops
  // e.
  edit.paste_filled_end = edit.index == width_of(edit) - 1;
  type_character(edit, static_cast<char>(key));
}

KeyCode edit_line(char* field) {
  // Saved before the first draw, which moves the text position.
  const TextPosition start = get_text_position();
  // Held for the whole edit: without it get_input would drop pasted characters. Its destructor
  // puts the former setting back on return.
  const PasteTaken paste;
  FieldEdit edit = field_edit_begin(std::span<char>(field, std::strlen(field)));
  for (;;) {
    field_edit_draw(edit, start.row, start.column);
    const KeyCode key = get_input();
    // Tested before the ending keys, so nothing in a paste can finish the edit.
    if (last_input_origin() != KeyOrigin::typed) {
      field_edit_pasted(edit, key, last_input_origin());
      continue;
    }
    if (ends_line_edit(key)) return key;
    field_edit_key(edit, key);
  }
}
