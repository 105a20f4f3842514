#include "dialer/command_line.h"

#include <array>

#include "platform/text/printable_text.h"

namespace {

// An option and whether it takes a value (as the next argument or after '=').
struct OptionSpec {
  std::string_view name;
  CommandAction action;
  bool takes_value;
};

constexpr std::array kOptions = {
    OptionSpec{"--help", CommandAction::help, false},
    OptionSpec{"--version", CommandAction::version, false},
    OptionSpec{"--import", CommandAction::import_contacts, true},
    OptionSpec{"--export", CommandAction::export_contacts, true},
};

constexpr std::string_view kUsage =
    "Usage: telvanto [FILE]\n"
    "       telvanto --import FILE\n"
    "       telvanto --export vcard|csv [FILE]\n"
    "       telvanto --help | --version\n"
    "\n"
    "A personal telephone directory with an automatic modem dialer.\n"
    "Shows the directory FILE as a scrolling list; without FILE, or when FILE\n"
    "cannot be opened, telvanto.dir in the current directory, else the user's\n"
    "~/.local/share/telvanto/telvanto.dir ($XDG_DATA_HOME/telvanto). With none\n"
    "anywhere it starts empty and says where F9 saves it. Saves go back to the\n"
    "file loaded, taking in what another program saved there meanwhile.\n"
    "A FILE that is a folder of vCard files (a vdir) shows every number of its\n"
    "cards, and saves write back only the cards that changed.\n"
    "\n"
    "  --import FILE    add the contacts of a vCard or CSV file (- for standard\n"
    "                   input) to the directory telvanto uses without FILE\n"
    "  --export FORMAT  write the directory (the one telvanto uses without FILE,\n"
    "                   or FILE; - for standard input) to standard output as\n"
    "                   vcard or csv\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "  --               end of options: the next argument is the directory file\n"
    "\n"
    "Keys: Enter dials the entry under the bar, F5 times a call, Ctrl-R lists the\n"
    "entry's calls, F1 shows the help, F10 exits.\n"
    "\n"
    "Files: telvanto.dir (the log telvanto.log beside it) and tvconfig.dat, in the\n"
    "current directory, else in ~/.local/share/telvanto and ~/.config/telvanto.\n"
    "Settings: TELVANTO_COM1 ... TELVANTO_COM4, TELVANTO_REDIAL_DELAY,\n"
    "TELVANTO_REDIAL_TRIES, TELVANTO_PRINTER, TELVANTO_VDIR, TELVANTO_SYNC, NO_COLOR,\n"
    "ESCDELAY, COLORTERM, HOME,\n"
    "XDG_DATA_HOME, XDG_CONFIG_HOME. See telvanto(1).\n";

const OptionSpec* find_option(std::string_view name) {
  for (const OptionSpec& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

CommandLine usage_error(std::string message) {
  CommandLine result;
  result.action = CommandAction::usage_error;
  result.error = std::move(message);
  return result;
}

}  // namespace

CommandLine parse_command_line(int argc, const char* const* argv) {
  CommandLine result;
  bool have_file = false;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options_ended && arg == "--") {
      options_ended = true;
      continue;
    }
    const std::string_view name = arg.substr(0, arg.find('='));
    const OptionSpec* option = options_ended ? nullptr : find_option(name);
    if (option == nullptr) {
      // Anything else, an unknown "--word" too, is an argument as it always was.
      if (!have_file) result.directory_file = arg;
      have_file = true;
      continue;
    }
    if (!option->takes_value && name.size() != arg.size()) {
      return usage_error("option '" + std::string(name) + "' takes no value");
    }
    if (option->takes_value && name.size() == arg.size() && i + 1 >= argc) {
      return usage_error("option '" + std::string(name) + "' needs a value");
    }
    std::string_view value;
    if (option->takes_value) value = name.size() == arg.size() ? std::string_view(argv[++i]) : arg.substr(name.size() + 1);
    // The first option wins; a later one changes nothing.
    if (result.action == CommandAction::run) {
      result.action = option->action;
      result.option_value = value;
    }
  }
  return result;
}

void print_usage(std::FILE* out) { std::fwrite(kUsage.data(), 1, kUsage.size(), out); }

void print_version(std::FILE* out) { std::fprintf(out, "telvanto %s\n", TELVANTO_VERSION); }

int command_line_answer(const CommandLine& command_line) {
  switch (command_line.action) {
    case CommandAction::help:
      print_usage(stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandAction::version:
      print_version(stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandAction::usage_error:
      std::fprintf(stderr, "telvanto: %s\nTry 'telvanto --help' for more information.\n",
                   printable_text(command_line.error).c_str());
      return 2;
    case CommandAction::run:
    case CommandAction::import_contacts:
    case CommandAction::export_contacts:
      break;
  }
  return -1;
}
