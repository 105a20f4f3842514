#pragma once
// What a running process has used of the processor and of memory, read from /proc.
#include <sys/types.h>

#include <cstdint>
#include <optional>

struct ProcessCpu {
  long ticks = 0;                          // utime + stime of /proc/<pid>/stat, in clock ticks
  std::optional<std::uint64_t> run_ns;     // time on the processor of /proc/<pid>/schedstat
  std::optional<long> voluntary_switches;  // times it gave the processor up (waits) of /proc/<pid>/status
};

// Nothing when the process is gone.
std::optional<ProcessCpu> read_process_cpu(pid_t pid);

long clock_ticks_per_second();

// Resident memory (VmRSS of /proc/<pid>/status) in kB; nothing when the process is gone.
std::optional<long> read_resident_kb(pid_t pid);
// The most it has held resident so far (VmHWM), in kB.
std::optional<long> read_peak_resident_kb(pid_t pid);
