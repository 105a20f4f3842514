#include "platform/terminal/terminal_caps.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "platform/host/environment.h"
#include "platform/text/locale_charset.h"

namespace {

using Color = TerminalCaps::Color;

// Where TERM has no entry: what the few terminals that differ from xterm are known to do.
constexpr std::array<std::string_view, 5> kEightColourTerms = {"linux", "vt100", "vt220", "ansi", "cons25"};
constexpr std::array<std::string_view, 5> kWithoutAlternateScreen = {"linux", "vt100", "vt102", "vt220", "cons25"};

bool listed(std::span<const std::string_view> names, std::string_view term) {
  return std::find(names.begin(), names.end(), term) != names.end();
}

Color colour_of_entry(const TerminfoAbilities& entry) {
  if (entry.colors >= 16) return Color::Ansi16;  // 256 colours draw the PC's 16 as well
  if (entry.colors >= 8) return Color::Ansi8;
  return Color::Mono;
}

Color colour_by_name(std::string_view term) {
  if (term.ends_with("-mono") || term == "vt52") return Color::Mono;
  if (listed(kEightColourTerms, term)) return Color::Ansi8;
  return Color::Ansi16;
}

Color colour_of(const TerminalSettings& settings, const TerminfoAbilities& entry) {
  if (!settings.no_color.empty()) return Color::Mono;  // the user wants none
  const Color colour = entry.found ? colour_of_entry(entry) : colour_by_name(settings.term);
  if (colour == Color::Mono) return colour;
  if (settings.colorterm == "truecolor" || settings.colorterm == "24bit") return Color::TrueColor;
  return colour;
}

}  // namespace

TerminalCaps terminal_caps_of(const TerminalSettings& settings, const TerminfoAbilities& entry) {
  const std::string_view term = settings.term;
  TerminalCaps caps;
  caps.screen = entry.found ? entry.cursor_address : !term.empty() && term != "dumb";
  caps.color = colour_of(settings, entry);
  caps.utf8 = settings.utf8;
  // GNU screen erases with the default background unless told otherwise; tmux (TMUX set)
  // erases with the current one whatever entry its TERM names.
  caps.erase_keeps_background =
      !settings.tmux.empty() || (entry.found ? entry.back_color_erase : !term.starts_with("screen"));
  caps.alternate_screen = entry.found ? entry.alternate_screen : !listed(kWithoutAlternateScreen, term);
  // The Linux console has no xterm mouse reporting (its mouse goes through gpm).
  caps.mouse = term != "linux";
  caps.scroll_region = entry.scroll_region;
  caps.delete_insert_line = entry.delete_insert_line;
  caps.line_counts = entry.line_counts;
  return caps;
}

TerminalCaps terminal_caps_from_environment() {
  const TerminalSettings settings{.term = environment("TERM"),
                                  .colorterm = environment("COLORTERM"),
                                  .tmux = environment("TMUX"),
                                  .no_color = environment("NO_COLOR"),
                                  .utf8 = locale_is_utf8()};
  return terminal_caps_of(settings, terminfo_abilities(settings.term));
}
