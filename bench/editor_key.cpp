// How fast a character typed in the entry editor shows, and how many bytes its frame takes,
// beside a Down key on the directory screen measured the same way in the same run: the time
// from the write of the key to the read that returned the first byte of the answer.
//
//   bench_editor_key [keys]     (default 400 of each kind, one of each in turn)
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/figures.h"
#include "bench/support/sample.h"
#include "bench/support/telvanto_program.h"

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kDown = "\x1b[B", kUp = "\x1b[A", kF2 = "\x1bOQ", kEnd = "\x1b[F", kHome = "\x1b[H",
                           kEsc = "\x1b", kBackspace = "\x7f";
constexpr int kRowsDown = 10;
constexpr auto kQuiet = 10ms;
constexpr auto kFrameTimeout = 1000ms;
constexpr int kMaxPauseUs = 50000;

struct Answer {
  double first_byte_ms;
  std::size_t bytes;
};

struct Series {
  std::vector<Answer> answers;
  int without_answer = 0;
  std::string sample;  // one frame, to show what it holds
};

int keys_from(int argc, char** argv) {
  const int keys = argc > 1 ? std::atoi(argv[1]) : 400;
  return keys > 0 ? keys : 400;
}

std::mt19937 pauses{1};

// Sends a key after a random quiet pause and reads its whole answer; measured into `series`
// when one is given.
void press(PtyProgram& program, std::string_view key, Series* series) {
  program.read_for(std::chrono::microseconds(std::uniform_int_distribution<int>(100, kMaxPauseUs)(pauses)));
  program.clear_output();
  const auto sent = BenchClock::now();
  program.send(key);
  const auto first = program.read_until([](const std::string& out) { return !out.empty(); }, kFrameTimeout);
  program.read_until_quiet(kQuiet, kFrameTimeout, false);
  if (series == nullptr) return;
  if (!first) {
    ++series->without_answer;
    return;
  }
  series->answers.push_back(
      {std::chrono::duration<double, std::milli>(*first - sent).count(), program.output().size()});
  if (series->sample.empty()) series->sample = program.output();
}

void print_series(std::string_view what, const Series& series, std::string_view latency_goal,
                  std::string_view bytes_goal) {
  std::vector<double> latencies, bytes;
  for (const Answer& a : series.answers) {
    latencies.push_back(a.first_byte_ms);
    bytes.push_back(static_cast<double>(a.bytes));
  }
  const std::string name(what);
  print_figure(name + ": key to first byte, median", quantile(latencies, 0.5), 3, "ms", latency_goal);
  print_figure(name + ": key to first byte, p90", quantile(latencies, 0.9), 3, "ms", latency_goal);
  print_figure(name + ": key to first byte, p99", quantile(latencies, 0.99), 3, "ms", "");
  print_figure(name + ": bytes per key, median", quantile(bytes, 0.5), 0, "bytes", bytes_goal);
  print_figure(name + ": bytes per key, max", maximum(bytes), 0, "bytes", bytes_goal);
  print_figure(name + ": keys without an answer", series.without_answer, 0, "", "0");
  print_note(name + ", one frame: " + visible_bytes(series.sample));
}

}  // namespace

int main(int argc, char** argv) {
  const int keys = keys_from(argc, argv);
  ScratchFolder folder;
  if (!prepare_sample(folder)) return 1;
  PtyProgram program(telvanto_options(folder.path(), {"telvanto.dir"}));
  if (!wait_for_first_frame(program)) return 1;
  program.read_until_quiet(200ms, 3000ms, false);
  for (int k = 0; k < kRowsDown; ++k) press(program, kDown, nullptr);

  // Rounds of one key of each kind, so that what the machine does over the run falls on
  // every kind alike. On the directory screen, Down and Up between two ordinary entries; then
  // the editor on that entry: a character typed after the text, and one at the line's start,
  // where the whole text moves one place right, each taken back by Backspace. Enter ends the
  // editing (keep_menu) and Esc cancels it: nothing changes.
  Series down, at_end, at_start;
  for (int k = 0; k < keys; ++k) {
    press(program, kDown, &down);
    press(program, kUp, nullptr);
    press(program, kF2, nullptr);
    press(program, kEnd, nullptr);
    press(program, "x", &at_end);
    press(program, kBackspace, nullptr);
    press(program, kHome, nullptr);
    press(program, "x", &at_start);
    press(program, kBackspace, nullptr);
    press(program, "\r", nullptr);
    press(program, kEsc, nullptr);
  }
  const QuitResult quit = program.quit();

  std::printf(
      "telvanto, 40 entries, 80x25, xterm-256color: %d keys of each kind, one of each in turn, the bar on screen row "
      "%d\n",
      keys, kRowsDown + 2);
  print_series("Down on the directory screen", down, "", "");
  print_series("F2 editor, character after the text", at_end, "<= the Down key's", "<= 40 bytes");
  print_series("F2 editor, character at the line's start", at_start, "<= the Down key's", "");
  if (const std::string problem = quit_problem(quit); !problem.empty()) print_note("note: " + problem);
  return 0;
}
