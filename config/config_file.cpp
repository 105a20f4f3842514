/*
 * Holds the dialer's settings record and moves it between tvconfig.dat and the theme. Reading and
 * writing each ask config_file_path anew, so a tvconfig.dat that appears in the current folder is
 * used from then on. load_config chooses the video mode first, because the flag this sets decides
 * whether the stored colours reach the theme.
 */
#include "config/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/console.h"
#include "platform/exit.h"
#include "platform/file_paths.h"
#include "platform/file_replace.h"
#include "platform/user_places.h"
#include "tui/screen.h"
#include "tui/theme.h"

namespace {

ConfigRecord record = config_defaults();
bool colour_mode = false;

}  // namespace

void apply_theme_colours(const ConfigRecord& r) {
  theme_set_menu_background(r.menu_background);
  theme_set_border_color(r.border_color);
  theme_set_title_color(r.title_color);
  theme_set_text_color(r.text_color);
  theme_set_prompt_color(r.prompt_color);
  theme_set_hot_letter_color(r.hot_letter_color);
  theme_set_highlight_text_color(r.highlight_text_color);
  theme_set_highlight_background(r.highlight_background);
}

int choose_video_mode() {
  if (set_video_mode(3) != 0) {
    colour_mode = true;
    return 3;
  }
  // Cleared so that a later call that falls back to mode 2 does not keep the flag from an earlier
  // colour choice.
  colour_mode = false;
  if (set_video_mode(2) != 0) return 2;
  console_write("Telvanto cannot support your video configuration\n");
  console_write("at this time. Please write author with your system specifics\n");
  platform_exit(0);
}

bool config_colour_mode() { return colour_mode; }

ConfigRecord& dialer_config() { return record; }

std::string config_file_path() {
  if (path_exists(kConfigFileName)) return kConfigFileName;
  const std::string folder = user_config_folder();
  return folder.empty() || !user_folder_refusal(folder).empty() ? kConfigFileName : folder + "/" + kConfigFileName;
}

std::string config_folder_refusal() {
  // Follows the same choice as config_file_path and must change with it; having no config folder
  // at all is not a refusal.
  if (path_exists(kConfigFileName)) return {};
  const std::string folder = user_config_folder();
  return folder.empty() ? std::string() : user_folder_refusal(folder);
}

// Only a regular file of exactly one record is read, and the open never blocks: a FIFO or a
// device named tvconfig.dat counts as a file that cannot be opened, and so does an empty or
// cut-short copy or a longer file, which would mix its bytes with the defaults.
bool read_config_file(ConfigRecord& r) {
  const int fd = ::open(config_file_path().c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  // The checks are made on the open descriptor, so they hold for the very file that is read.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != static_cast<off_t>(kConfigFileSize)) {
    ::close(fd);
    return false;
  }
  std::array<std::uint8_t, kConfigFileSize> bytes{};
  std::size_t read = 0;
  while (read < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + read, bytes.size() - read);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    read += static_cast<std::size_t>(n);
  }
  ::close(fd);
  // A file cut short after the size check ends the loop early; r is touched only once every byte
  // is in.
  if (read != bytes.size()) return false;
  config_decode(bytes, r);
  return true;
}

bool write_config_file(const ConfigRecord& r) {
  const auto bytes = config_encode(r);
  const std::string path = config_file_path();
  // The bare file name means the current folder, which needs no making.
  if (path != kConfigFileName && !make_folders(folder_of(path))) return false;
  return file_replace(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())).ok;
}

void load_config() {
  choose_video_mode();
  // A file of the wrong size gets the same message as a missing one, and the video mode just
  // chosen stays.
  if (!read_config_file(record)) {
    console_write("can't find configuration file");
    return;
  }
  if (colour_mode) apply_theme_colours(record);
  theme_set_outline(record.outline_style);
  theme_set_shadow(record.shadow_on);
}
