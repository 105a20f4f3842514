#pragma once
// The dialer's command line: one optional argument, the directory file to load or a phone
// number to look up (a tel: or callto: link, or a number written on its own), plus the
// options that print something and end without touching the terminal or a file.
#include <cstdio>
#include <string>
#include <string_view>

enum class CommandAction {
  run,              // the full-screen dialer
  help,             // usage on standard output
  version,          // version on standard output
  import_contacts,  // contacts from the file in option_value into telvanto.dir
  export_contacts,  // the directory in the format in option_value on standard output
  usage_error,
};

struct CommandLine {
  CommandAction action = CommandAction::run;
  // The first argument that is not an option; empty when there is none. Further
  // arguments are ignored. After "--" every argument counts as a file name.
  std::string directory_file;
  // The number of a tel: or callto: link, or an argument that names no file and is written as
  // a phone number: "+49-30-1234567", its extension after ";ext=" as written. The directory
  // is then the one used without FILE.
  std::string number_link;
  std::string option_value;  // the value of the option that chose the action, if it takes one
  std::string error;         // for usage_error: what was wrong, without the program name
};

CommandLine parse_command_line(int argc, const char* const* argv);

// The number of a link: "tel:+49-30-1234567;ext=12" gives "+49-30-1234567;ext=12",
// "callto://+4930123" "+4930123", "tel:%2B49%2030" "+49 30"; other parameters of the link go.
// Empty when the text is no tel: or callto: link.
std::string number_of_link(std::string_view argument);

// "+49-30-1234567;ext=12" as a line the dialer reads: "+49-30-1234567 ext. 12".
std::string number_link_as_text(std::string_view number);

void print_usage(std::FILE* out);
void print_version(std::FILE* out);

// Acts on help, version and usage errors; returns the exit code. -1 for the others.
int command_line_answer(const CommandLine& command_line);
