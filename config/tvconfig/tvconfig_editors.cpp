// The Modem menu's two line editors: the dial prefix and the modem initialisation string.
// They edit the program's buffers; the record takes a buffer only when Enter ends the editor.
#include <algorithm>

#include "config/tvconfig/tvconfig_lists.h"
#include "config/tvconfig/tvconfig_program.h"
#include "tui/lineedit.h"
#include "tui/menus.h"
#include "tui/screen.h"

namespace {

template <std::size_t N>
void store(const std::array<char, N>& buffer, std::array<char, N>& field) {
  field = buffer;
  field[N - 1] = '\0';
}

}  // namespace

void edit_dial_prefix(ConfigProgram& program) {
  RegionHandle box = message_box(3, 30, dial_prefix_box);
  for (;;) {
    set_text_position(5, 32);
    const KeyCode ended = edit_line(program.prefix_buffer.data());
    if (ended == kEnter) store(program.prefix_buffer, program.record.dial_prefix);
    if (ended == kEnter || ended == kEsc) break;
  }
  close_box(std::move(box));
}

void edit_init_string(ConfigProgram& program) {
  RegionHandle box = message_box(3, 5, init_string_box);
  for (;;) {
    set_text_position(5, 7);
    const KeyCode ended = edit_line(program.init_buffer.data());
    if (ended == kEnter) store(program.init_buffer, program.record.init_string);
    if (ended == kEnter || ended == kEsc) break;
    if (ended == kAltD) std::copy(kDefaultInitString.begin(), kDefaultInitString.end(), program.init_buffer.begin());
  }
  close_box(std::move(box));
}
