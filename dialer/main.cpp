#include "dialer/command_line.h"
#include "dialer/dialer.h"

int main(int argc, char** argv) {
  const CommandLine command_line = parse_command_line(argc, argv);
  if (const int code = command_line_answer(command_line); code >= 0) return code;
  return dialer_run(command_line);
}
