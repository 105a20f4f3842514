/*
 * Answers the two printing options before the program starts. Arguments are scanned left to right
 * and the first known option decides.
 */
#include "config/tvconfig/command_line.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr std::string_view kUsage =
    "Usage: tvconfig\n"
    "       tvconfig --help | --version\n"
    "\n"
    "Sets telvanto's colours, box outline and shadow and its modem settings\n"
    "through a menu bar, and saves them in tvconfig.dat: the one in the current\n"
    "directory when there is one, else ~/.config/telvanto/tvconfig.dat\n"
    "($XDG_CONFIG_HOME/telvanto), where telvanto started anywhere reads it.\n"
    "\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "See tvconfig(1).\n";

// The flush brings a write error out now, so a failed output gives exit code 1 instead of 0.
int print(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int config_command_line_answer(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Ends the scan, so "-- --help" starts the program.
    if (arg == "--") break;
    if (arg == "--help") return print(kUsage);
    if (arg == "--version") return print("tvconfig " TELVANTO_VERSION "\n");
  }
  return -1;
}
