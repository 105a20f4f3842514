// How fast a key press shows on the terminal, and how many bytes its frame takes: the
// highlight bar moved between two ordinary entries of the directory screen, Down and Up in
// turn, many times.
//
//   bench_key_to_frame [keys]     (default 2000)
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/figures.h"
#include "bench/support/pty_program.h"
#include "bench/support/scratch_folder.h"

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kDown = "\x1b[B";
constexpr std::string_view kUp = "\x1b[A";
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

// Control characters written out, so a frame can be read on one line.
std::string visible(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x1B) {
      text += "\\e";
    } else if (byte < 0x20 || byte == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", byte);
      text += code;
    } else {
      text += c;
    }
  }
  return text;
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
  std::string& sample = key == kDown ? run.down_frame : run.up_frame;
  if (sample.empty()) sample = program.output();
}

void print_run(const Run& run) {
  std::vector<double> latencies, bytes;
  for (const KeyFrame& frame : run.frames) {
    latencies.push_back(frame.latency_ms);
    bytes.push_back(static_cast<double>(frame.bytes));
  }
  print_figure("key to last byte of frame, min", minimum(latencies), 3, "ms", "");
  print_figure("key to last byte of frame, median", quantile(latencies, 0.5), 3, "ms", "<= 0.3 ms");
  print_figure("key to last byte of frame, p90", quantile(latencies, 0.9), 3, "ms", "<= 0.3 ms");
  print_figure("key to last byte of frame, p99", quantile(latencies, 0.99), 3, "ms", "<= 0.3 ms");
  print_figure("key to last byte of frame, max", maximum(latencies), 3, "ms", "");
  print_figure("bytes per key, median", quantile(bytes, 0.5), 0, "bytes", "<= 120 bytes");
  print_figure("bytes per key, max", maximum(bytes), 0, "bytes", "<= 120 bytes");
  print_figure("keys without a frame", run.without_frame, 0, "", "0");
  print_figure("output between frames", static_cast<double>(run.stray_bytes), 0, "bytes", "0 bytes");
  print_note("a Down frame: " + visible(run.down_frame));
  print_note("an Up frame:  " + visible(run.up_frame));
}

}  // namespace

int main(int argc, char** argv) {
  const int keys = keys_from(argc, argv);
  ScratchFolder folder;
  if (!prepare_sample(folder)) return 1;
  PtyProgram program({folder.path(), {"telvanto.dir"}});
  if (!wait_for_first_frame(program)) return 1;
  program.read_until_quiet(200ms, 3000ms, false);

  Run warm_up;
  for (int k = 0; k < kRowsDown; ++k) press(program, kDown, warm_up);
  Run run;
  for (int k = 0; k < keys; ++k) press(program, k % 2 == 0 ? kDown : kUp, run);
  const QuitResult quit = program.quit();

  std::printf("telvanto, 40 entries, 80x25, xterm-256color: %d keys, Down and Up moving the bar between screen "
              "rows %d and %d\n", keys, kRowsDown + 2, kRowsDown + 3);
  print_run(run);
  if (const std::string problem = quit_problem(quit); !problem.empty()) print_note("note: " + problem);
  return 0;
}
