/*
 * Parses the command line and hands control to one of three jobs, an import, an export or the
 * interactive dialer, whose result becomes the exit status. Import and export each have two forms,
 * chosen by whether vdir_to_open gives a folder.
 */
#include "contacts/contacts_export.h"
#include "contacts/contacts_import.h"
#include "dialer/command_line.h"
#include "dialer/dialer.h"
#include "dialer/vdir_directory.h"
#include "directory/vdir/vdir_import.h"

int main(int argc, char** argv) {
  const CommandLine command_line = parse_command_line(argc, argv);
  // Zero and above is a finished answer and ends the program with that status; a negative value
  // means carry on.
  if (const int code = command_line_answer(command_line); code >= 0) return code;
  switch (command_line.action) {
    case CommandAction::import_contacts:
      if (const std::string folder = vdir_to_open({}); !folder.empty())
        return import_into_vdir(command_line.option_value.c_str(), folder.c_str());
      return import_contacts(command_line.option_value.c_str());
    case CommandAction::export_contacts:
      if (const std::string folder = vdir_to_open(command_line.directory_file); !folder.empty())
        return export_vdir(command_line.option_value.c_str(), folder.c_str());
      return export_directory(command_line.option_value, command_line.directory_file.c_str());
    default: return dialer_run(command_line);
  }
}
