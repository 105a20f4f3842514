// How long find takes to answer on a full directory, in-process: 19999 entries, the search
// for a text that no entry holds (every entry looked at) and for one only the last entry
// holds, from the bar on the first entry; also texts that can begin at many places.
//
//   bench_find [runs]     (default 200)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/directory_lines.h"
#include "bench/support/figures.h"
#include "dialer/directory.h"
#include "dialer/find.h"

namespace {

int runs_from(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
  return runs > 0 ? runs : 200;
}

void fill_directory(const std::string& last) {
  directory_clear();
  for (std::string line : directory_lines(kMaxEntries - 1)) {
    line.resize(kLineWidth, ' ');
    insert_entry(directory().entry_count, line.c_str());
  }
  std::string line = last;
  line.resize(kLineWidth, ' ');
  insert_entry(directory().entry_count, line.c_str());
}

std::vector<double> time_finds(std::string_view text, int runs, int expected) {
  std::vector<double> ms;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const int found = find_entry(text, 0);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (found != expected) {
      print_note("note: the find gave " + std::to_string(found) + " instead of " + std::to_string(expected));
      break;
    }
  }
  return ms;
}

void print_finds(const char* what, const std::vector<double>& ms) {
  print_figure(std::string(what) + ", median", quantile(ms, 0.5), 3, "ms", "<= 2 ms");
  print_figure(std::string(what) + ", max", maximum(ms), 3, "ms", "<= 2 ms");
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = runs_from(argc, argv);
  fill_directory("Zyzzogeton Quarry Supplies   (555) 555-0199");
  std::printf("find_entry on %d entries, the bar on the first: %d runs each\n", directory().entry_count, runs);
  print_finds("no entry holds \"nowhere to be found\"", time_finds("nowhere to be found", runs, -1));
  print_finds("only the last entry holds \"zyzzogeton quarry\"", time_finds("zyzzogeton quarry", runs, kMaxEntries - 1));
  print_finds("no entry holds a 40-character text that begins with an e",
              time_finds("e" + std::string(38, ' ') + "x", runs, -1));
  // Entries are blank-padded, so a text that begins with blanks can begin almost anywhere.
  print_finds("no entry holds \"   qq\" (blanks first)", time_finds("   qq", runs, -1));
  directory_clear();
  return 0;
}
