#pragma once
// Programs whose peak memory a benchmark measures are started by a small process forked
// first thing in main(): the kernel counts in a process's peak resident memory what the
// process held before its exec, so a program forked straight from a benchmark that holds
// megabytes of test files would show them as its own.
#include <string>
#include <vector>

struct LaunchResult {
  bool ok = false;     // exited with 0
  double ms = 0;       // from the fork to the end of the wait
  double peak_kb = 0;  // the program's peak resident memory
};

// Forks the launcher; call before the benchmark allocates anything large.
void launcher_start();

// Runs `argv` with the environment `env` in `folder`, its standard streams on /dev/null.
LaunchResult launcher_run(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          const std::string& folder);
