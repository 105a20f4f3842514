/*
 * Turns the program's arguments into one CommandLine and answers those that need no dialer.
 * parse_command_line matches options against kOptions and passes the first other argument through
 * number_argument, which tells a phone number from a directory file. command_line_answer then
 * prints help, version or an error and gives the exit code, or gives -1 when the caller has to
 * carry out the action itself.
 */
#include "dialer/command_line.h"

#include <sys/stat.h>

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
    "       telvanto tel:NUMBER | callto:NUMBER | NUMBER\n"
    "       telvanto --import FILE\n"
    "       telvanto --export vcard|vcard4|csv [FILE]\n"
    "       telvanto --help | --version\n"
    "\n"
    "A personal telephone directory with an automatic modem dialer.\n"
    "Shows the directory FILE as a scrolling list; without FILE, or when FILE\n"
    "cannot be opened, telvanto.dir in the current directory, else the user's\n"
    "~/.local/share/telvanto/telvanto.dir ($XDG_DATA_HOME/telvanto). With none\n"
    "anywhere it starts empty and says where F9 saves it. Saves go back to the\n"
    "file loaded, taking in what another program saved there meanwhile.\n"
    "With a phone number (a tel: or callto: link, or a number that names no\n"
    "file) the bar goes to the entry that holds it, or a menu offers to dial\n"
    "it or add it to the directory.\n"
    "A FILE that is a folder of vCard files (a vdir) shows every number of its\n"
    "cards, and saves write back only the cards that changed.\n"
    "\n"
    "  --import FILE    add the contacts of a vCard or CSV file (- for standard\n"
    "                   input) to the directory telvanto uses without FILE\n"
    "  --export FORMAT  write the directory (the one telvanto uses without FILE,\n"
    "                   or FILE; - for standard input) to standard output as\n"
    "                   vcard (3.0; vcard4 for 4.0) or csv\n"
    "  --help           show this help and exit\n"
    "  --version        show the version and exit\n"
    "  --               end of options: the next argument is the directory file\n"
    "\n"
    "Keys: Enter dials the entry under the bar, F5 times a call, Ctrl-R lists the\n"
    "entry's calls, F1 shows the help, F10 exits.\n"
    "\n"
    "Files: telvanto.dir (the log telvanto.log beside it) and tvconfig.dat, in the\n"
    "current directory, else in ~/.local/share/telvanto and ~/.config/telvanto.\n"
    "Settings: TELVANTO_REGION, TELVANTO_COM1 ... TELVANTO_COM4,\n"
    "TELVANTO_REDIAL_DELAY, TELVANTO_REDIAL_TRIES, TELVANTO_PRINTER, TELVANTO_VDIR,\n"
    "TELVANTO_SYNC, NO_COLOR, ESCDELAY, COLORTERM, HOME, XDG_DATA_HOME,\n"
    "XDG_CONFIG_HOME. See telvanto(1).\n";
// Must be in lower case, because starts_with_folded folds the text but not the prefix: "TEL:" in
// an argument matches "tel:" here.
constexpr std::array<std::string_view, 2> kLinkSchemes = {"tel:", "callto:"};
constexpr std::string_view kExtensionParameter = ";ext=";
// A number on its own is digits and the marks people write between them, enough digits to
// be no small file name.
constexpr std::size_t kFewestLinkDigits = 3;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_folded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t k = 0; k < prefix.size(); ++k) {
    if (lower(text[k]) != prefix[k]) return false;
  }
  return true;
}

// Gives -1 for a character that is no hex digit, which percent_decoded relies on to leave a stray
// '%' alone.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Decodes in a single pass: "%2B49" becomes "+49" (2 * 16 + 11 = 43, the plus sign), and "%2541"
// becomes "%41", not "A". A '%' without two hex digits after it is kept as written.
std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '%' && k + 2 < text.size() && hex_value(text[k + 1]) >= 0 && hex_value(text[k + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[k + 1]) * 16 + hex_value(text[k + 2]));
      k += 2;
    } else {
      out += text[k];
    }
  }
  return out;
}

// One character outside the digits and these marks rejects the whole text. "+49 30" passes with
// four digits; "1-2" has only two and fails.
bool is_written_number(std::string_view text) {
  std::size_t digits = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') ++digits;
    else if (std::string_view(" +()-./").find(c) == std::string_view::npos) return false;
  }
  return digits >= kFewestLinkDigits;
}

// A number for the dialer to look up: a link, or a number that names no file.
std::string number_argument(std::string_view arg) {
  // The link test comes first, so a link with a usable number is taken as one without looking for
  // a file of that name. A bare number such as "12345" is looked up on disk, and an existing file
  // wins. An empty result means the argument is a directory file; "tel:abc" ends up there too.
  if (std::string number = number_of_link(arg); !number.empty()) return number;
  struct stat info {};
  const std::string path(arg);
  if (is_written_number(arg) && ::stat(path.c_str(), &info) != 0) return path;
  return {};
}

const OptionSpec* find_option(std::string_view name) {
  for (const OptionSpec& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Starts from a fresh CommandLine, so whatever was parsed before the error is dropped.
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
    // Only the lookup uses the part before '='; without one, name is the whole argument.
    // "--export=csv" finds "--export", while "tel:123;ext=5" finds no option and goes on below
    // uncut.
    const std::string_view name = arg.substr(0, arg.find('='));
    const OptionSpec* option = options_ended ? nullptr : find_option(name);
    if (option == nullptr) {
      // Anything else, an unknown "--word" too, is an argument as it always was.
      if (have_file) continue;
      have_file = true;
      // After "--" the number test is skipped, so "-- 12345" names a file even if none exists yet.
      if (std::string number = options_ended ? std::string() : number_argument(arg); !number.empty())
        result.number_link = std::move(number);
      else result.directory_file = arg;
      continue;
    }
    // A name shorter than the argument means there was an '=', as in "--help=now".
    if (!option->takes_value && name.size() != arg.size()) {
      return usage_error("option '" + std::string(name) + "' takes no value");
    }
    // These checks run for later options too, so "--help --import" is a usage error although help
    // came first.
    if (option->takes_value && name.size() == arg.size() && i + 1 >= argc) {
      return usage_error("option '" + std::string(name) + "' needs a value");
    }
    std::string_view value;
    // The check above guarantees that argv[++i] exists. The value is consumed here even if the
    // option is then ignored; otherwise the x.vcf of "--help --import x.vcf" would be taken for
    // the directory file. The next argument is taken whatever it looks like, even "--help".
    if (option->takes_value)
      value = name.size() == arg.size() ? std::string_view(argv[++i]) : arg.substr(name.size() + 1);
    // The first option wins; a later one changes nothing.
    if (result.action == CommandAction::run) {
      result.action = option->action;
      result.option_value = value;
    }
  }
  return result;
}

// Also empty for a link whose number is_written_number rejects, such as "tel:abc". The text is
// decoded before it is split, so an encoded ";ext=" counts as well.
std::string number_of_link(std::string_view argument) {
  for (const std::string_view scheme : kLinkSchemes) {
    if (!starts_with_folded(argument, scheme)) continue;
    std::string_view rest = argument.substr(scheme.size());
    while (rest.starts_with('/')) rest.remove_prefix(1);
    std::string number = percent_decoded(rest);
    // The extension stays; other parameters (";phone-context=", "?...") go.
    std::string extension;
    // Has to come before number is cut at its first parameter, which would take the extension
    // along. "tel:030123;phone-context=x;ext=12?y" gives the extension "12" here, then the number
    // "030123", and returns "030123;ext=12".
    if (const std::size_t ext = number.find(kExtensionParameter); ext != std::string::npos) {
      extension = number.substr(ext + kExtensionParameter.size());
      extension = extension.substr(0, extension.find_first_of(";?&"));
    }
    number = number.substr(0, number.find_first_of(";?&"));
    if (!is_written_number(number)) return {};
    // An empty ";ext=" is dropped, so the result never ends in a bare parameter.
    return extension.empty() ? number : number + std::string(kExtensionParameter) + extension;
  }
  return {};
}

// Splits at the same kExtensionParameter that number_of_link joins with, so the two must stay in
// step. A number without it comes back unchanged.
std::string number_link_as_text(std::string_view number) {
  const std::size_t ext = number.find(kExtensionParameter);
  if (ext == std::string_view::npos) return std::string(number);
  return std::string(number.substr(0, ext)) + " ext. " + std::string(number.substr(ext + kExtensionParameter.size()));
}

void print_usage(std::FILE* out) { std::fwrite(kUsage.data(), 1, kUsage.size(), out); }

void print_version(std::FILE* out) { std::fprintf(out, "telvanto %s\n", TELVANTO_VERSION); }

// The flush makes a failed write, such as to a full disk, show up in the exit code as 1. Usage
// errors give 2 and go to standard error, which keeps them out of redirected output.
int command_line_answer(const CommandLine& command_line) {
  switch (command_line.action) {
    case CommandAction::help: print_usage(stdout); return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandAction::version: print_version(stdout); return std::fflush(stdout) == 0 ? 0 : 1;
    case CommandAction::usage_error:
      std::fprintf(stderr, "telvanto: %s\nTry 'telvanto --help' for more information.\n",
                   printable_text(command_line.error).c_str());
      return 2;
    case CommandAction::run:
    case CommandAction::import_contacts:
    case CommandAction::export_contacts: break;
  }
  return -1;
}
