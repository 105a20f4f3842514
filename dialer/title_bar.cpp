#include "dialer/title_bar.h"

#include <cstdint>
#include <string>

#include "dialer/dialer_settings.h"
#include "directory/directory_place.h"
#include "platform/text/cp437.h"
#include "tui/box.h"
#include "tui/screen.h"

namespace {

constexpr std::string_view kTitleText = " Telvanto 1.0: Telephone Dialer        ";
// The file the directory is saved to, when it is not telvanto.dir here, stands right-aligned
// in the title bar's free end, columns 41 to 79 (a modem answer covers 60 to 79 for a call).
constexpr int kFileNoteLast = 79;
constexpr std::size_t kFileNoteWidth = 39;
// The modem's answer stands at the right end of the title bar, which is blank after the
// title text: right-aligned in columns 60 to 79.
constexpr int kAnswerFirstColumn = 60;
constexpr std::size_t kAnswerWidth = 20;

}  // namespace

void draw_title_bar() {
  const std::int32_t background = get_background_color();
  const std::int16_t color = get_text_color();
  const TextPosition position = get_text_position();
  const ConfigRecord& config = dialer_config();

  set_text_position(1, 1);
  set_background_color(config.menu_background);
  set_text_color(config.title_color);
  box_paint(1, 1, 1, 80);
  box_fill(1, 1, 1, 80, ' ');  // a caller or a modem answer at its end goes
  out_text(kTitleText);
  std::string note = directory_file_note();
  if (!is_ascii(note) && utf8_is_valid(note)) note = utf8_to_cp437(note);
  if (note.size() > kFileNoteWidth) note = "..." + note.substr(note.size() - (kFileNoteWidth - 3));
  if (!note.empty()) {
    set_text_position(1, kFileNoteLast - static_cast<int>(note.size()) + 1);
    out_text(note);
  }

  set_background_color(background);
  set_text_color(color);
  set_text_position(position.row, position.column);
}

void show_on_title_bar(std::string_view text) {
  if (text.empty()) {
    draw_title_bar();  // the file's name, which the text covered, comes back
    return;
  }
  const std::int32_t background = get_background_color();
  const std::int16_t color = get_text_color();
  const TextPosition position = get_text_position();
  const ConfigRecord& config = dialer_config();
  set_background_color(config.menu_background);
  set_text_color(config.title_color);
  set_text_position(1, kAnswerFirstColumn);
  text = text.substr(0, kAnswerWidth);
  out_text(std::string(kAnswerWidth - text.size(), ' ') + std::string(text));
  set_background_color(background);
  set_text_color(color);
  set_text_position(position.row, position.column);
}
