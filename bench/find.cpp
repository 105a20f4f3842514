// How long find takes to answer on a full directory of 19999 entries. In-process: the search
// for a text that no entry holds (every entry looked at) and for one only the last entry
// holds, from the bar on the first entry; also texts that can begin at many places. Then the
// real program in a pseudo-terminal: Enter in the find box until the first byte of the frame
// that shows the bar on the entry found, a text only the last entry holds and the bar put on
// the first entry (Home) before each, so that every find looks at every entry.
//
//   bench_find [runs]     (default 200; the program part makes a tenth of them)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/directory_lines.h"
#include "bench/support/figures.h"
#include "bench/support/sample.h"
#include "bench/support/telvanto_program.h"
#include "dialer/find.h"
#include "directory/directory.h"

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

constexpr std::string_view kLastEntry = "Zyzzogeton Quarry Supplies   (555) 555-0199";

// Enter to the answer in the real program, with the find box open on the text.
void time_program_finds(int runs) {
  using namespace std::chrono_literals;
  ScratchFolder folder;
  std::vector<std::string> lines = directory_lines(kMaxEntries - 1);
  lines.emplace_back(kLastEntry);
  if (!folder.made() || !copy_sample_config(folder.path()) ||
      !write_file(folder.path() / "telvanto.dir", directory_file_text(lines))) {
    print_note("note: the scratch folder could not be made");
    return;
  }
  PtyProgram program(telvanto_options(folder.path(), {}));
  if (!wait_for_first_frame(program)) return;
  std::vector<double> ms;
  const auto shows = [](std::string_view text) {
    return [text](const std::string& out) { return out.find(text) != std::string::npos; };
  };
  for (int run = 0; run < runs; ++run) {
    program.send("\x1b[H");  // Home: every find goes from the first entry to the last
    program.read_until_quiet(10ms, 1000ms, false);
    program.clear_output();
    program.send("/");
    if (!program.read_until(shows("Find"), 2000ms)) {
      print_note("note: the find box did not show");
      break;
    }
    program.read_until_quiet(10ms, 1000ms, false);
    if (run == 0) {
      program.send("zyzzogeton quarry");  // the box keeps it for the later finds
      program.read_until_quiet(20ms, 1000ms);
    }
    program.clear_output();
    const auto sent = BenchClock::now();
    program.send("\r");
    const ReadResult answer = program.read_until_quiet(10ms, 2000ms);
    if (!answer.last_byte || program.output().find("Zyzzogeton") == std::string::npos) {
      print_note("note: no frame with the entry found came");
      break;
    }
    // read_until_quiet stamps its last read; the answer comes as one frame, in one read.
    ms.push_back(std::chrono::duration<double, std::milli>(*answer.last_byte - sent).count());
  }
  const std::string problem = quit_problem(program.quit());
  print_finds("the program, Enter to the frame", ms);
  if (!problem.empty()) print_note("note: " + problem);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = runs_from(argc, argv);
  fill_directory(std::string(kLastEntry));
  std::printf("find_entry on %d entries, the bar on the first: %d runs each\n", directory().entry_count, runs);
  print_finds("no entry holds \"nowhere to be found\"", time_finds("nowhere to be found", runs, -1));
  print_finds("only the last entry holds \"zyzzogeton quarry\"",
              time_finds("zyzzogeton quarry", runs, kMaxEntries - 1));
  print_finds("no entry holds a 40-character text that begins with an e",
              time_finds("e" + std::string(38, ' ') + "x", runs, -1));
  // Entries are blank-padded, so a text that begins with blanks can begin almost anywhere.
  print_finds("no entry holds \"   qq\" (blanks first)", time_finds("   qq", runs, -1));
  directory_clear();
  std::printf("telvanto in an 80x25 pseudo-terminal on the same entries: %d finds\n", std::max(runs / 10, 1));
  time_program_finds(std::max(runs / 10, 1));
  return 0;
}
