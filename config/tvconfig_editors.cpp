// The Modem menu's two line editors: the dial prefix and the modem initialisation string.
// They edit the program's buffers; the record takes a buffer only when Enter ends the editor.
#include <algorithm>

#include "config/tvconfig_program.h"
#include "config/tvconfig_lists.h"
#include "tui/lineedit.h"
#include "tui/menus.h"
#include "tui/screen.h"

namespace {

namespace key {
constexpr KeyCode Enter = 0x000D, Esc = 0x001B, AltD = 0x2000;
}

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
    if (ended == key::Enter) store(program.prefix_buffer, program.record.dial_prefix);
    if (ended == key::Enter || ended == key::Esc) break;
  }
  close_box(std::move(box));
}

void edit_init_string(ConfigProgram& program) {
  RegionHandle box = message_box(3, 5, init_string_box);
  for (;;) {
    set_text_position(5, 7);
    const KeyCode ended = edit_line(program.init_buffer.data());
    if (ended == key::Enter) store(program.init_buffer, program.record.init_string);
    if (ended == key::Enter || ended == key::Esc) break;
    if (ended == key::AltD) std::copy(kDefaultInitString.begin(), kDefaultInitString.end(), program.init_buffer.begin());
  }
  close_box(std::move(box));
}
