#pragma once
// Starting another program and waiting for it, as DOS's program-start service did: the
// name is looked for beside the running program, then in each directory of PATH (the
// current directory only where PATH names it). It runs directly, never through a shell, with no arguments, and has
// the terminal to itself until it ends.
#include <string>
#include <string_view>

// The program's exit code (128 + the signal number when a signal ended it), or -1 when it
// cannot be found or started; then nothing on the screen has changed.
int child_run(std::string_view name);

// The path child_run would start; empty when there is none.
std::string child_find(std::string_view name);
