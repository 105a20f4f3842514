#include "config/tvconfig/command_line.h"
#include "config/tvconfig/tvconfig_program.h"

// Zero and positive codes end here; only a negative one starts the menus.
int main(int argc, char** argv) {
  if (const int code = config_command_line_answer(argc, argv); code >= 0) return code;
  return config_program_run();
}
