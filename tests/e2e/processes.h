#pragma once
// The processes a test's shell starts, seen through /proc: a program run from an interactive
// shell in the terminal is the shell's child, not the test's.
#include <sys/types.h>

#include <chrono>
#include <vector>

std::vector<pid_t> children_of(pid_t parent);
// The state letter of /proc/<pid>/stat: 'T' stopped, 'S' sleeping, 'R' running; '?' for a
// process that is gone.
char state_of(pid_t pid);
bool wait_state(pid_t pid, char state, std::chrono::milliseconds deadline = std::chrono::milliseconds(10000));
// A process that is not ours to wait for: gone once the pid names no process (its new
// parent reaps it).
bool wait_gone(pid_t pid, std::chrono::milliseconds deadline = std::chrono::milliseconds(10000));
