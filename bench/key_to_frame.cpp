// How fast a key press shows on the terminal, and how many bytes its frame takes: the
// highlight bar moved between two ordinary entries of the directory screen, Down and Up in
// turn, many times. abook, an ncurses address book, runs beside it on the same entries and
// gets the same keys in turn, so both are measured in one run under the same load.
//
//   bench_key_to_frame [keys]     (default 2000)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/figures.h"
#include "bench/support/reference_program.h"
#include "bench/support/sample.h"
#include "bench/support/telvanto_program.h"

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kDown = "\x1b[B";
constexpr std::string_view kUp = "\x1b[A";
// What the arrows send once a program has turned on application cursor keys (CSI ? 1 h),
// as ncurses programs do.
constexpr std::string_view kApplicationDown = "\x1bOB";
constexpr std::string_view kApplicationUp = "\x1bOA";
// The bar starts on list row 0; this many Downs put it among the entries in the middle.
constexpr int kRowsDown = 10;
// The program writes a frame in one write; a gap this long after it only marks its end.
constexpr auto kQuiet = 10ms;
constexpr auto kFrameTimeout = 1000ms;
// A key comes at a random moment of the program's polling loop, as a typed one does.
constexpr int kMaxPauseUs = 50000;

struct KeyFrame {
  double latency_ms;
  std::size_t bytes;
};

struct Run {
  std::mt19937 pauses{1};
  std::vector<KeyFrame> frames;
  int without_frame = 0;       // keys whose frame never came
  std::size_t stray_bytes = 0;  // output that came between frames, before a key was sent
  std::string down_frame, up_frame;  // one of each, to show what a frame holds
};

int keys_from(int argc, char** argv) {
  const int keys = argc > 1 ? std::atoi(argv[1]) : 2000;
  return keys > 0 ? keys : 2000;
}

// Sends one key, after a pause in which the output stayed quiet, and reads its frame.
void press(PtyProgram& program, std::string_view key, Run& run) {
  const std::chrono::microseconds pause(std::uniform_int_distribution<int>(100, kMaxPauseUs)(run.pauses));
  run.stray_bytes += program.read_for(pause).bytes;
  program.clear_output();
  const auto sent = BenchClock::now();
  program.send(key);
  const ReadResult frame = program.read_until_quiet(kQuiet, kFrameTimeout);
  if (frame.bytes == 0) {
    ++run.without_frame;
    return;
  }
  const double ms = std::chrono::duration<double, std::milli>(*frame.last_byte - sent).count();
  run.frames.push_back({ms, frame.bytes});
  std::string& sample = key == kDown || key == kApplicationDown ? run.down_frame : run.up_frame;
  if (sample.empty()) sample = program.output();
}

double median_latency(const Run& run) {
  std::vector<double> latencies;
  for (const KeyFrame& frame : run.frames) latencies.push_back(frame.latency_ms);
  return quantile(latencies, 0.5);
}

void print_run(std::string_view name, const Run& run, bool with_goals) {
  std::vector<double> latencies, bytes;
  for (const KeyFrame& frame : run.frames) {
    latencies.push_back(frame.latency_ms);
    bytes.push_back(static_cast<double>(frame.bytes));
  }
  const std::string prefix = std::string(name) + ": ";
  const auto goal = [&](std::string_view text) { return with_goals ? text : std::string_view{}; };
  print_figure(prefix + "key to last byte of frame, min", minimum(latencies), 3, "ms", "");
  print_figure(prefix + "key to last byte of frame, median", quantile(latencies, 0.5), 3, "ms", goal("<= 0.3 ms"));
  print_figure(prefix + "key to last byte of frame, p90", quantile(latencies, 0.9), 3, "ms", goal("<= 0.3 ms"));
  print_figure(prefix + "key to last byte of frame, p99", quantile(latencies, 0.99), 3, "ms", goal("<= 0.3 ms"));
  print_figure(prefix + "key to last byte of frame, max", maximum(latencies), 3, "ms", "");
  print_figure(prefix + "bytes per key, median", quantile(bytes, 0.5), 0, "bytes", goal("<= 120 bytes"));
  print_figure(prefix + "bytes per key, max", maximum(bytes), 0, "bytes", goal("<= 120 bytes"));
  print_figure(prefix + "keys without a frame", run.without_frame, 0, "", goal("0"));
  print_figure(prefix + "output between frames", static_cast<double>(run.stray_bytes), 0, "bytes", goal("0 bytes"));
  print_note(prefix + "a Down frame: " + visible_bytes(run.down_frame));
  print_note(prefix + "an Up frame:  " + visible_bytes(run.up_frame));
}

// The sample directory's lines, for abook to show the same people.
std::vector<std::string> sample_lines(const ScratchFolder& folder) {
  std::ifstream in(folder.path() / "telvanto.dir");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Subject {
  std::unique_ptr<PtyProgram> program;
  Run warm_up, run;
  std::string_view down = kDown, up = kUp;
};

// abook after its first screen, with the cursor moved down like telvanto's bar.
std::optional<Subject> start_reference(const ScratchFolder& folder) {
  const std::optional<PtyOptions> options = reference_options(folder.path(), sample_lines(folder));
  if (!options) return std::nullopt;
  Subject abook{std::make_unique<PtyProgram>(*options), {}, {}, kDown, kUp};
  const auto has_list = [](const std::string& out) { return out.find("555") != std::string::npos; };
  if (!abook.program->started() || !abook.program->read_until(has_list, 5000ms)) {
    std::fprintf(stderr, "abook showed no list within 5 s\n");
    return std::nullopt;
  }
  abook.program->read_until_quiet(200ms, 3000ms, false);
  if (abook.program->output().find("\x1b[?1h") != std::string::npos) {
    abook.down = kApplicationDown;
    abook.up = kApplicationUp;
  }
  return abook;
}

}  // namespace

int main(int argc, char** argv) {
  const int keys = keys_from(argc, argv);
  ScratchFolder folder;
  if (!prepare_sample(folder)) return 1;
  Subject telvanto{std::make_unique<PtyProgram>(telvanto_options(folder.path(), {"telvanto.dir"})), {}, {},
                   kDown, kUp};
  if (!wait_for_first_frame(*telvanto.program)) return 1;
  telvanto.program->read_until_quiet(200ms, 3000ms, false);
  ScratchFolder reference_folder;
  std::optional<Subject> abook = prepare_sample(reference_folder) ? start_reference(reference_folder) : std::nullopt;

  // The same keys at the same moments to both, one after the other.
  for (int k = 0; k < kRowsDown; ++k) {
    press(*telvanto.program, kDown, telvanto.warm_up);
    if (abook) press(*abook->program, abook->down, abook->warm_up);
  }
  for (int k = 0; k < keys; ++k) {
    press(*telvanto.program, k % 2 == 0 ? kDown : kUp, telvanto.run);
    if (abook) press(*abook->program, k % 2 == 0 ? abook->down : abook->up, abook->run);
  }
  const QuitResult quit = telvanto.program->quit();
  const std::optional<QuitResult> abook_quit =
      abook ? std::optional(abook->program->quit(kReferenceQuit, "")) : std::nullopt;

  std::printf("telvanto and abook, 40 entries, 80x25, xterm-256color: %d keys each, Down and Up in turn moving the "
              "bar between screen rows %d and %d (abook: its cursor between two entries)\n",
              keys, kRowsDown + 2, kRowsDown + 3);
  print_run("telvanto", telvanto.run, true);
  if (abook) {
    print_run(kReferenceName, abook->run, false);
    print_figure("telvanto median / abook median", median_latency(telvanto.run) / median_latency(abook->run), 2, "",
                 "<= 1.00");
  } else {
    print_note("abook is not installed: no comparison");
  }
  if (const std::string problem = quit_problem(quit); !problem.empty()) print_note("note: telvanto: " + problem);
  if (abook_quit)
    if (const std::string problem = quit_problem(*abook_quit); !problem.empty()) print_note("note: abook: " + problem);
  return 0;
}
