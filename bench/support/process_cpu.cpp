/*
 * Takes a process's processor and memory figures out of the text files under /proc/<pid>.
 * proc_file fetches a whole file as a string, and small parsers pick one number from it or return
 * nothing. For read_process_cpu the stat file decides whether there is a result at all, while the
 * other two figures may be missing on their own. Its three files are read one after another, so
 * the figures are not from a single instant.
 */
#include "bench/support/process_cpu.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// A file that cannot be opened gives an empty string, which the parsers turn into nothing; no
// separate error path is needed.
std::string proc_file(pid_t pid, const char* name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// utime and stime are fields 14 and 15; the command name (field 2) may hold blanks and
// parentheses, so counting starts after its last ')', at field 3.
std::optional<long> stat_ticks(const std::string& stat) {
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(name_end + 1));
  std::string field;
  // Skips the eleven fields 3 to 13, so the next two numbers read are 14 and 15.
  for (int k = 3; k < 14; ++k) fields >> field;
  long utime = 0, stime = 0;
  if (!(fields >> utime >> stime)) return std::nullopt;
  return utime + stime;
}

std::optional<std::uint64_t> schedstat_run_ns(const std::string& schedstat) {
  std::istringstream fields(schedstat);
  std::uint64_t ns = 0;
  if (fields >> ns) return ns;
  return std::nullopt;
}

// A number field of /proc/<pid>/status, such as "VmRSS:" (in kB).
std::optional<long> status_field(const std::string& status, std::string_view field) {
  // The newline ties the match to the start of a line, so "voluntary_ctxt_switches:" cannot match
  // inside "nonvoluntary_ctxt_switches:".
  const std::size_t at = status.find(std::string("\n") + std::string(field));
  if (at == std::string::npos) return std::nullopt;
  // The 1 steps over that newline. Extraction skips the blanks before the number and stops ahead
  // of a unit such as kB.
  std::istringstream value(status.substr(at + 1 + field.size()));
  long n = 0;
  if (value >> n) return n;
  return std::nullopt;
}

std::optional<long> voluntary_switches(const std::string& status) {
  return status_field(status, "voluntary_ctxt_switches:");
}

}  // namespace

std::optional<ProcessCpu> read_process_cpu(pid_t pid) {
  const std::optional<long> ticks = stat_ticks(proc_file(pid, "stat"));
  if (!ticks) return std::nullopt;
  ProcessCpu cpu;
  cpu.ticks = *ticks;
  cpu.run_ns = schedstat_run_ns(proc_file(pid, "schedstat"));
  cpu.voluntary_switches = voluntary_switches(proc_file(pid, "status"));
  return cpu;
}

// Divide ProcessCpu::ticks by this to get seconds.
long clock_ticks_per_second() { return sysconf(_SC_CLK_TCK); }

std::optional<long> read_resident_kb(pid_t pid) { return status_field(proc_file(pid, "status"), "VmRSS:"); }

std::optional<long> read_peak_resident_kb(pid_t pid) { return status_field(proc_file(pid, "status"), "VmHWM:"); }
