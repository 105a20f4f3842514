#pragma once
// The dialer's command line: one optional argument, the directory file to load, plus
// the options that print something and end without touching the terminal or a file.
#include <cstdio>
#include <string>
#include <string_view>

enum class CommandAction {
  run,      // the full-screen dialer
  help,     // usage on standard output
  version,  // version on standard output
  import_contacts,  // contacts from the file in option_value into telvanto.dir
  export_contacts,  // the directory in the format in option_value on standard output
  usage_error,
};

struct CommandLine {
  CommandAction action = CommandAction::run;
  // The first argument that is not an option; empty when there is none. Further
  // arguments are ignored. After "--" every argument counts as a file name.
  std::string directory_file;
  std::string option_value;  // the value of the option that chose the action, if it takes one
  std::string error;         // for usage_error: what was wrong, without the program name
};

CommandLine parse_command_line(int argc, const char* const* argv);

void print_usage(std::FILE* out);
void print_version(std::FILE* out);

// Acts on help, version and usage errors; returns the exit code. -1 for the others.
int command_line_answer(const CommandLine& command_line);
