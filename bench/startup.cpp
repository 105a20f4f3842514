// How long telvanto takes to show a full directory: from the fork to the last byte of the
// first complete frame (the function-key bar and the last list row on the terminal),
// against the same on a directory of one entry, started in turn with it, so that what
// loading costs shows apart from what starting costs. Also the resident memory with the
// full directory, against abook's (an ncurses address book) holding the same entries.
//
//   bench_startup [runs]     (default 20)
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/directory_lines.h"
#include "bench/support/figures.h"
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
    start.resident_kb = read_resident_kb(program.pid());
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

// abook's resident memory once it shows the same full directory (its screen is quiet).
std::optional<long> reference_resident_kb(const std::vector<std::string>& lines) {
  ScratchFolder folder;
  const std::optional<PtyOptions> options = folder.made() ? reference_options(folder.path(), lines) : std::nullopt;
  if (!options) return std::nullopt;
  PtyProgram abook(*options);
  const auto has_list = [](const std::string& out) { return out.find("555") != std::string::npos; };
  if (!abook.started() || !abook.read_until(has_list, 10000ms)) return std::nullopt;
  abook.read_until_quiet(300ms, 5000ms, false);
  const std::optional<long> kb = read_resident_kb(abook.pid());
  abook.quit(kReferenceQuit, "");
  return kb;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = runs_from(argc, argv);
  Directory full, single;
  if (!prepare(full, kEntries) || !prepare(single, 1)) return 1;
  for (int run = 0; run < runs; ++run) {
    run_once(full, run);
    run_once(single, run);
  }
  const std::optional<long> abook_kb = reference_resident_kb(full.lines);

  std::printf("telvanto on a directory of %d lines (%zu bytes) and, in turn with it, of 1 line; 80x25, "
              "xterm-256color: %d starts each\n",
              kEntries, directory_file_text(full.lines).size(), runs);
  print_figure("full: fork to complete first frame, min", minimum(full.times), 2, "ms", "<= 30 ms");
  print_figure("full: fork to complete first frame, median", quantile(full.times, 0.5), 2, "ms", "<= 30 ms");
  print_figure("full: fork to complete first frame, max", maximum(full.times), 2, "ms", "");
  print_figure("1 entry: fork to complete first frame, min", minimum(single.times), 2, "ms", "");
  print_figure("1 entry: fork to complete first frame, median", quantile(single.times, 0.5), 2, "ms", "");
  print_figure("full median / 1-entry median", quantile(full.times, 0.5) / quantile(single.times, 0.5), 2, "",
               "<= 1.5");
  print_figure("full: resident memory at the first frame, median", quantile(full.resident_kb, 0.5) / 1024.0, 1, "MB",
               "below abook's");
  if (abook_kb) print_figure("abook on the same entries: resident memory", static_cast<double>(*abook_kb) / 1024.0, 1, "MB", "");
  else print_note("abook is not installed: no comparison of memory");
  if (!full.problems.empty()) print_note("note (full):" + full.problems);
  if (!single.problems.empty()) print_note("note (1 entry):" + single.problems);
  return full.times.empty() || single.times.empty() ? 1 : 0;
}
