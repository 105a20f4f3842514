#include "dialer/entry_editor.h"

#include "dialer/help.h"
#include "dialer/notice.h"
#include "directory/hidden_characters.h"
#include "platform/pc/console.h"
#include "tui/lineedit.h"
#include "tui/menus.h"
#include "tui/screen.h"

const char* const keep_menu[] = {" < Keep Changes? >  ", "Yes, Keep Changes", "Oops, Undo Changes", "< Choose One >",
                                 nullptr};

namespace {

constexpr std::int16_t kEditColor = 15;      // bright white
constexpr std::int32_t kEditBackground = 1;  // blue
constexpr std::uint16_t kHiddenCursor = 0x2000;
constexpr int kTabBlanks = 4;

bool ends_entry_edit(KeyCode key) { return key == kEnter || key == kEsc || (key >= kF1 && key <= kF10); }

void insert_tab(FieldEdit& edit) {
  if (edit.index >= static_cast<int>(edit.field.size()) - (kTabBlanks + 1)) return;
  for (int i = 0; i < kTabBlanks; ++i) {
    field_edit_place(edit, ' ');
    ++edit.index;
  }
}

// The editing colours for the life of one edit; the caller's come back after it.
class EditColours {
 public:
  EditColours() : color_(set_text_color(kEditColor)), background_(set_background_color(kEditBackground)) {}
  ~EditColours() {
    set_text_color(color_);
    set_background_color(background_);
    set_cursor_shape(kHiddenCursor);
  }
  EditColours(const EditColours&) = delete;
  EditColours& operator=(const EditColours&) = delete;

 private:
  std::int16_t color_;
  std::int32_t background_;
};

// Edits from column 1 of `row`; F1 shows the help and a new edit starts on the same text
// (and the same marks).
void edit_with_help(std::span<char> field, int row, std::span<std::uint8_t> marks = {}) {
  for (;;) {
    set_text_position(row, 1);
    if (edit_entry(field, marks) != kF1) return;
    show_help();
  }
}

std::int16_t ask_keep() {
  std::int16_t choice = 0;
  close_box(popup_menu(10, 28, keep_menu, &choice));
  return choice;
}

void say_directory_full() {
  console_write("\a\a\a");
  show_notice("< Directory Full >",
              {"The directory holds as many entries as it can.", "Delete an entry before adding one."});
}

std::span<char> entry_field(std::span<char, kLineWidth + 1> text) { return text.first<kLineWidth>(); }

}  // namespace

KeyCode edit_entry(std::span<char> field, std::span<std::uint8_t> marks) {
  const TextPosition start = get_text_position();
  const PasteTaken paste;
  FieldEdit edit = field_edit_begin(field, marks);
  for (;;) {
    field_edit_draw(edit, start.row, start.column);
    const KeyCode key = get_input();
    if (last_input_origin() != KeyOrigin::typed) {
      field_edit_pasted(edit, key, last_input_origin());
      continue;
    }
    if (ends_entry_edit(key)) return key;
    if (key == kTab) insert_tab(edit);
    else field_edit_key(edit, key);  // Up, Down and Alt letters are among the keys it ignores
  }
}

bool edit_entry_in_place(DirectoryLine& line, int row) {
  const EditColours colours;
  const DirectoryLine backup = line;
  // The characters behind the entry's placeholder cells move with their cells.
  CellMarks marks = entry_cell_marks(line);
  edit_with_help(entry_field(line.text), row, marks);
  if (ask_keep() == 1) {
    entry_keep_marked(line, marks);
    return true;
  }
  line = backup;  // "Oops" and a cancelled menu alike: nothing the user did not keep stays
  return false;
}

bool add_entry_at(int index, EntryBuffer& buffer, int row) {
  if (directory().entry_count >= kMaxEntries) {
    say_directory_full();
    return false;
  }
  const EditColours colours;
  edit_with_help(entry_field(buffer), row);
  if (ask_keep() != 1) return false;
  if (insert_entry(index, buffer.data())) return true;
  say_directory_full();
  return false;
}

EntryBuffer blank_entry_buffer() {
  EntryBuffer buffer{};
  buffer.fill(' ');
  buffer.back() = '\0';
  return buffer;
}
