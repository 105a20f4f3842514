// How long telvanto takes to show a full directory: from the fork to the last byte of the
// first complete frame (the function-key bar and the last list row on the terminal),
// against the same on a directory of one entry, started in turn with it, so that what
// loading costs shows apart from what starting costs; abook (an ncurses address book) is
// started on the same full directory in the same random order with them. Also the peak
// resident memory (VmHWM) with the full directory, against abook's holding the same entries.
//
//   bench_startup [runs]     (default 20)
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/support/directory_lines.h"
#include "bench/support/figures.h"
#include "bench/support/key_answer.h"
#include "bench/support/process_cpu.h"
#include "bench/support/reference_program.h"
#include "bench/support/sample.h"
#include "bench/support/telvanto_program.h"

namespace {

using namespace std::chrono_literals;

constexpr int kEntries = 19999;  // a full directory
constexpr int kListRows = 23;
constexpr std::size_t kNameColumns = 26;

int runs_from(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  return runs > 0 ? runs : 20;
}

// The first frame is complete when the key bar and the entry on the last list row are out;
// the row is looked for by its name and, apart, by the rest of it (the renderer may erase
// the blanks between them rather than write them).
struct FirstFrame {
  std::string name, rest;
  bool operator()(const std::string& out) const {
    return out.find(kKeyBarMark) != std::string::npos && out.find(name) != std::string::npos &&
           out.find(rest) != std::string::npos;
  }
};

FirstFrame first_frame_of(const std::string& last_row) {
  FirstFrame frame{last_row.substr(0, kNameColumns), last_row.substr(kNameColumns)};
  frame.name.erase(frame.name.find_last_not_of(' ') + 1);
  return frame;
}

struct Start {
  std::optional<double> ms;  // nothing when no complete frame came
  std::optional<long> resident_kb;
  std::string problem;
};

Start start_once(const ScratchFolder& folder, const FirstFrame& first_frame) {
  PtyProgram program(telvanto_options(folder.path(), {"telvanto.dir"}));
  Start start;
  if (!program.started()) return {std::nullopt, std::nullopt, "fork failed"};
  if (const auto shown = program.read_until(first_frame, 10000ms)) {
    start.ms = std::chrono::duration<double, std::milli>(*shown - program.started_at()).count();
    start.resident_kb = read_peak_resident_kb(program.pid());
  }
  start.problem = quit_problem(program.quit());
  return start;
}

struct Directory {
  ScratchFolder folder;
  std::vector<std::string> lines;
  FirstFrame first_frame;
  std::vector<double> times;
  std::vector<double> resident_kb;
  std::string problems;
};

bool prepare(Directory& d, int entries) {
  d.lines = directory_lines(entries);
  if (!d.folder.made() || !copy_sample_config(d.folder.path()) ||
      !write_file(d.folder.path() / "telvanto.dir", directory_file_text(d.lines))) {
    std::fprintf(stderr, "cannot prepare a folder with a directory of %d entries\n", entries);
    return false;
  }
  // The entry on the last list row, or the first when fewer.
  d.first_frame = first_frame_of(d.lines[static_cast<std::size_t>(std::min(entries, kListRows) - 1)]);
  return true;
}

void run_once(Directory& d, int run) {
  const Start start = start_once(d.folder, d.first_frame);
  if (start.ms) d.times.push_back(*start.ms);
  else d.problems += " run " + std::to_string(run + 1) + ": no complete first frame within 10 s;";
  if (start.resident_kb) d.resident_kb.push_back(static_cast<double>(*start.resident_kb));
  if (!start.problem.empty()) d.problems += " run " + std::to_string(run + 1) + ": " + start.problem + ";";
}

// abook on the same full directory: fork to its list on the screen, and its peak resident
// memory once the screen is quiet.
struct ReferenceStarts {
  ScratchFolder folder;
  std::optional<PtyOptions> options;
  std::vector<double> times;
  std::vector<double> resident_kb;
};

void reference_once(ReferenceStarts& r) {
  PtyProgram abook(*r.options);
  const auto has_list = [](const std::string& out) { return out.find("555") != std::string::npos; };
  if (!abook.started()) return;
  if (const auto shown = abook.read_until(has_list, 10000ms)) {
    const ReadResult rest = abook.read_until_quiet(20ms, 5000ms, false);
    const PtyClock::time_point done = rest.last_byte ? *rest.last_byte : *shown;
    r.times.push_back(std::chrono::duration<double, std::milli>(done - abook.started_at()).count());
    if (const std::optional<long> kb = read_peak_resident_kb(abook.pid()))
      r.resident_kb.push_back(static_cast<double>(*kb));
  }
  abook.quit(kReferenceQuit, "");
}

void print_times(const std::string& what, const std::vector<double>& times, const char* goal) {
  print_figure(what + ": fork to complete first frame, min", minimum(times), 2, "ms", "");
  print_figure(what + ": fork to complete first frame, median", quantile(times, 0.5), 2, "ms", goal);
  print_figure(what + ": fork to complete first frame, p90", quantile(times, 0.9), 2, "ms", "");
  print_figure(what + ": fork to complete first frame, max", maximum(times), 2, "ms", "");
  if (const std::string note = cluster_note(times, "ms"); !note.empty()) print_note(what + ": " + note);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = runs_from(argc, argv);
  Directory full, single;
  if (!prepare(full, kEntries) || !prepare(single, 1)) return 1;
  ReferenceStarts abook;
  abook.options = abook.folder.made() ? reference_options(abook.folder.path(), full.lines) : std::nullopt;
  std::mt19937 order(15);
  for (int run = 0; run < runs; ++run) {
    std::array<int, 3> turn = {0, 1, 2};
    std::shuffle(turn.begin(), turn.end(), order);
    for (const int who : turn) {
      if (who == 0) run_once(full, run);
      if (who == 1) run_once(single, run);
      if (who == 2 && abook.options) reference_once(abook);
    }
  }

  std::printf(
      "telvanto on a directory of %d lines (%zu bytes) and of 1 line, abook on the same %d entries; "
      "80x25, xterm-256color: %d starts each, in random order\n",
      kEntries, directory_file_text(full.lines).size(), kEntries, runs);
  print_times("full", full.times, "");
  print_times("1 entry", single.times, "");
  print_figure("full median / 1-entry median", quantile(full.times, 0.5) / quantile(single.times, 0.5), 2, "",
               "<= 1.5");
  print_figure("full p90 / 1-entry p90", quantile(full.times, 0.9) / quantile(single.times, 0.9), 2, "", "<= 1.5");
  // What loading 19998 more entries costs, apart from how fast the machine starts a program.
  print_figure("full median - 1-entry median", quantile(full.times, 0.5) - quantile(single.times, 0.5), 2, "ms", "");
  print_figure("full: peak resident memory (VmHWM) at the first frame, median",
               quantile(full.resident_kb, 0.5) / 1024.0, 2, "MB", "below abook's");
  if (abook.options) {
    print_times("abook, full", abook.times, "");
    print_figure("abook, full: peak resident memory (VmHWM), median", quantile(abook.resident_kb, 0.5) / 1024.0, 2,
                 "MB", "");
    print_figure("telvanto full median / abook median", quantile(full.times, 0.5) / quantile(abook.times, 0.5), 2, "",
                 "");
  } else {
    print_note("abook is not installed: no comparison");
  }
  if (!full.problems.empty()) print_note("note (full):" + full.problems);
  if (!single.problems.empty()) print_note("note (1 entry):" + single.problems);
  return full.times.empty() || single.times.empty() ? 1 : 0;
}
