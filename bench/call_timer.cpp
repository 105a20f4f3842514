// What the call timer costs while it runs: its loop rewrites the two time lines each pass,
// and waits for a key until the second changes; the processor time and the bytes written to
// the terminal must stay small.
// The sample directory, F5 on its first entry, a fake modem on a pseudo-terminal as COM1.
//
//   bench_call_timer [seconds]     (default 10)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/figures.h"
#include "bench/support/process_cpu.h"
#include "bench/support/sample.h"
#include "bench/support/telvanto_program.h"
#include "tests/support/fake_modem.h"

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kF5 = "\x1b[15~";

double seconds_from(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  return seconds > 0 ? seconds : 10.0;
}

bool has(const std::string& out, std::string_view text) { return out.find(text) != std::string::npos; }

void print_timer_figures(const ProcessCpu& before, const ProcessCpu& after, double seconds, std::size_t output) {
  const double tick_s = 1.0 / static_cast<double>(clock_ticks_per_second());
  print_figure("call timer CPU, utime+stime",
               100.0 * static_cast<double>(after.ticks - before.ticks) * tick_s / seconds, 2, "%",
               "at most 1 % of a core");
  if (before.run_ns && after.run_ns) {
    const double run_s = static_cast<double>(*after.run_ns - *before.run_ns) / 1e9;
    print_figure("call timer CPU, time on the processor (schedstat)", 100.0 * run_s / seconds, 3, "%",
                 "at most 1 % of a core");
  }
  if (before.voluntary_switches && after.voluntary_switches) {
    const double waits = static_cast<double>(*after.voluntary_switches - *before.voluntary_switches);
    print_figure("call timer wake-ups", waits / seconds, 1, "per s", "");
  }
  print_figure("output to the terminal while timing", static_cast<double>(output) / seconds, 0, "bytes/s",
               "at most 2048 bytes/s");
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = seconds_from(argc, argv);
  ScratchFolder folder;
  FakeModem modem;  // COM1's far end: it answers nothing, as the timer sends nothing
  if (!prepare_sample(folder) || modem.path().empty()) return 1;
  PtyProgram program(telvanto_options(folder.path(), {"telvanto.dir"}, {modem.path()}));
  if (!wait_for_first_frame(program)) return 1;
  program.read_for(500ms);
  program.clear_output();
  program.send(kF5);
  if (!program.read_until([](const std::string& out) { return has(out, "The time is now"); }, 5000ms)) {
    std::fprintf(stderr, "the call timer did not start\n");
    return 1;
  }
  program.read_for(500ms);

  const std::optional<ProcessCpu> before = read_process_cpu(program.pid());
  const auto start = BenchClock::now();
  const ReadResult timing =
      program.read_for(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::duration<double>(seconds)));
  const double measured = std::chrono::duration<double>(BenchClock::now() - start).count();
  const std::optional<ProcessCpu> after = read_process_cpu(program.pid());

  program.send("x");  // stops the clock
  program.read_until_quiet(50ms, 2000ms);
  program.send("y");  // closes the box
  program.read_until_quiet(50ms, 2000ms);
  const QuitResult quit = program.quit();

  std::printf("telvanto timing a call (sample directory, 80x25, xterm-256color) for %.1f s\n", measured);
  if (!before || !after) {
    std::fprintf(stderr, "telvanto ended while it was measured\n");
    return 1;
  }
  print_timer_figures(*before, *after, measured, timing.bytes);
  if (const std::string problem = quit_problem(quit); !problem.empty()) print_note("note: " + problem);
  return 0;
}
