// How long telvanto takes to show a full directory: from the fork to the last byte of the
// first complete frame (the function-key bar and the last list row on the terminal).
//
//   bench_startup [runs]     (default 20)
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/directory_lines.h"
#include "bench/support/figures.h"
#include "bench/support/pty_program.h"
#include "bench/support/scratch_folder.h"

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
  std::string problem;
};

Start start_once(const ScratchFolder& folder, const FirstFrame& first_frame) {
  PtyProgram program({folder.path(), {"telvanto.dir"}});
  Start start;
  if (!program.started()) return {std::nullopt, "fork failed"};
  if (const auto shown = program.read_until(first_frame, 10000ms))
    start.ms = std::chrono::duration<double, std::milli>(*shown - program.started_at()).count();
  start.problem = quit_problem(program.quit());
  return start;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = runs_from(argc, argv);
  ScratchFolder folder;
  const std::vector<std::string> lines = directory_lines(kEntries);
  const std::string text = directory_file_text(lines);
  if (!folder.made() || !copy_sample_config(folder.path()) || !write_file(folder.path() / "telvanto.dir", text)) {
    std::fprintf(stderr, "cannot prepare a folder with a full directory\n");
    return 1;
  }
  const FirstFrame first_frame = first_frame_of(lines[kListRows - 1]);

  std::vector<double> times;
  std::string problems;
  for (int run = 0; run < runs; ++run) {
    const Start start = start_once(folder, first_frame);
    if (start.ms) times.push_back(*start.ms);
    else problems += " run " + std::to_string(run + 1) + ": no complete first frame within 10 s;";
    if (!start.problem.empty()) problems += " run " + std::to_string(run + 1) + ": " + start.problem + ";";
  }

  std::printf("telvanto on a directory of %d lines (%zu bytes), 80x25, xterm-256color: %d starts\n", kEntries,
              text.size(), runs);
  print_figure("fork to complete first frame, min", minimum(times), 2, "ms", "<= 30 ms");
  print_figure("fork to complete first frame, median", quantile(times, 0.5), 2, "ms", "<= 30 ms");
  print_figure("fork to complete first frame, max", maximum(times), 2, "ms", "");
  if (!problems.empty()) print_note("note:" + problems);
  return times.empty() ? 1 : 0;
}
