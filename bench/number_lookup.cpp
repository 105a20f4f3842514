// How long a caller's number and a find by number take on a full directory of 19999
// entries, in-process: the first lookup, which takes the digits of every line and reads the
// numbers of the lines that hold the number's last digits, keeping both, and the lookups
// after it, each against every entry's kept digits and numbers (a number only the last
// entry holds, and one no entry holds), from the US and without a region. The floor,
// measured in the same run, is the plain text find of a text no entry holds: one look at
// every entry's 80 bytes.
//
//   bench_number_lookup [runs]     (default 200)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/directory_lines.h"
#include "bench/support/figures.h"
#include "bench/support/process_cpu.h"
#include "contacts/home_region.h"
#include "contacts/numbers_kept.h"
#include "contacts/phone_library.h"
#include "contacts/phone_numbers.h"
#include "dialer/find.h"
#include "dialer/incoming_call.h"
#include "directory/directory.h"

namespace {

constexpr std::string_view kLastEntry = "Zyzzogeton Quarry Supplies   (617) 555-0199 ext. 12   24 h";
constexpr std::string_view kLastNumber = "6175550199";
constexpr std::string_view kNobodysNumber = "2125559876";
constexpr std::string_view kNobodysText = "Qxzzyv";

int runs_from(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
  return runs > 0 ? runs : 200;
}

void fill_directory() {
  directory_clear();
  for (const std::string& line : directory_lines(kMaxEntries - 1)) insert_entry_text(directory().entry_count, line);
  insert_entry_text(directory().entry_count, kLastEntry);
}

template <typename Lookup>
double time_once(Lookup lookup) {
  const auto start = std::chrono::steady_clock::now();
  lookup();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

template <typename Lookup>
std::vector<double> time_runs(int runs, Lookup lookup) {
  std::vector<double> ms;
  for (int run = 0; run < runs; ++run) ms.push_back(time_once(lookup));
  return ms;
}

bool check(const char* what, int found, int expected) {
  if (found == expected) return true;
  print_note(std::string("note: ") + what + " gave " + std::to_string(found) + " instead of " +
             std::to_string(expected));
  return false;
}

void measure(const char* region, int runs) {
  ::setenv(kRegionVariable, region, 1);
  home_region_forget();
  numbers_kept_forget();
  const std::string where = *region == 0 ? "no region" : std::string("from ") + region;
  const int last = kMaxEntries - 1;
  // The library loaded and its tables read first: the memory measured is the numbers kept.
  number_key_of(kLastNumber, region);
  const long rss_before = read_resident_kb(::getpid()).value_or(0);
  int found = -1;
  const double first = time_once([&] { found = caller_entry(kLastNumber); });
  if (!check("the first caller lookup", found, last)) return;
  const long rss_after = read_resident_kb(::getpid()).value_or(0);
  const std::vector<double> floor = time_runs(runs, [&] { found = find_entry(kNobodysText, 0); });
  const std::vector<double> caller = time_runs(runs, [&] { found = caller_entry(kLastNumber); });
  if (!check("the caller lookup", found, last)) return;
  const std::vector<double> stranger = time_runs(runs, [&] { found = caller_entry(kNobodysNumber); });
  if (!check("the stranger's lookup", found, -1)) return;
  const std::vector<double> find = time_runs(runs, [&] { found = find_entry(kLastNumber, 0); });
  if (!check("the find by number", found, last)) return;
  const double floor_ms = quantile(floor, 0.5);
  print_figure("first caller lookup " + where, first, 1, "ms", "once");
  print_figure("numbers kept " + where, static_cast<double>(rss_after - rss_before) / 1024.0, 1, "MB", "-");
  print_figure("text find floor " + where + ", median", floor_ms, 3, "ms", "-");
  for (const auto& [what, ms] :
       {std::pair{"caller lookup, last entry", &caller}, std::pair{"caller lookup, nobody's number", &stranger},
        std::pair{"find by number, last entry", &find}}) {
    print_figure(std::string(what) + " " + where + ", median", quantile(*ms, 0.5), 3, "ms", "<= 2 ms");
    print_figure(std::string(what) + " " + where + ", max", maximum(*ms), 3, "ms", "<= 2 ms");
    print_figure(std::string(what) + " " + where + ", median / floor", quantile(*ms, 0.5) / floor_ms, 2, "x", "-");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = runs_from(argc, argv);
  phone_library_use_file(TELVANTO_PHONE_LIBRARY);
  fill_directory();
  measure("US", runs);
  measure("", runs);
  print_note(std::to_string(kMaxEntries) + " entries, " + std::to_string(runs) + " runs of each lookup");
  directory_clear();
  return 0;
}
