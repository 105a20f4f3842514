#pragma once
// The entry editor: an 80-character line edited on the bar's own row, then the question
// whether to keep it. F2 edits the entry under the bar, F3 writes a new one at the bar.
#include <array>
#include <cstdint>
#include <span>

#include "directory/directory.h"
#include "tui/input.h"

using EntryBuffer = std::array<char, kLineWidth + 1>;

extern const char* const keep_menu[];

// The line editor's keys, except: Tab puts four blanks at the cursor (nothing from index
// width - 5 on), Up, Down and Alt letters are ignored. Returns Enter, Esc or one of F1-F10.
// `marks`, when given, are moved with the field's cells (FieldEdit::marks).
KeyCode edit_entry(std::span<char> field, std::span<std::uint8_t> marks = {});

// F2: edits the entry on screen row `row` (F1 shows the help and editing resumes), then asks
// keep_menu. Returns true when the change is kept; undo and a cancelled menu put the entry
// back exactly as it was.
bool edit_entry_in_place(DirectoryLine& line, int row);

// F3: edits `buffer` on screen row `row`, then asks keep_menu; kept, it goes into the list in
// front of entry `index`. The buffer keeps its text for the next F3 whatever the answer.
// A full directory gets a message box and nothing is inserted. Returns true when inserted.
bool add_entry_at(int index, EntryBuffer& buffer, int row);

// 80 blanks and the terminating zero.
EntryBuffer blank_entry_buffer();
