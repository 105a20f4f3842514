// The processor time telvanto uses while it sits at the directory screen with nothing to
// do: it polls for keys the way a DOS program does, and must give the processor back.
//
//   bench_idle_cpu [seconds]     (default 10)
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/figures.h"
#include "bench/support/process_cpu.h"
#include "bench/support/sample.h"
#include "bench/support/telvanto_program.h"

namespace {

using namespace std::chrono_literals;

double seconds_from(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  return seconds > 0 ? seconds : 10.0;
}

void print_idle_figures(const ProcessCpu& before, const ProcessCpu& after, double seconds, std::size_t output) {
  const double ticks = static_cast<double>(after.ticks - before.ticks);
  const double tick_s = 1.0 / static_cast<double>(clock_ticks_per_second());
  print_figure("idle CPU, utime+stime", 100.0 * ticks * tick_s / seconds, 2, "%", "0.0 %, at most 0.2 %");
  char note[96];
  std::snprintf(note, sizeof note, "%ld clock ticks of %.0f ms in %.2f s", after.ticks - before.ticks, tick_s * 1000.0,
                seconds);
  print_note(note);
  if (before.run_ns && after.run_ns) {
    const double run_s = static_cast<double>(*after.run_ns - *before.run_ns) / 1e9;
    print_figure("idle CPU, time on the processor (schedstat)", 100.0 * run_s / seconds, 3, "%", "at most 0.2 %");
  }
  if (before.voluntary_switches && after.voluntary_switches) {
    const double wakeups = static_cast<double>(*after.voluntary_switches - *before.voluntary_switches);
    print_figure("wake-ups while idle", wakeups / seconds, 1, "per s", "");
  }
  print_figure("output while idle", static_cast<double>(output), 0, "bytes", "0 bytes");
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = seconds_from(argc, argv);
  ScratchFolder folder;
  if (!prepare_sample(folder)) return 1;
  PtyProgram program(telvanto_options(folder.path(), {"telvanto.dir"}));
  if (!wait_for_first_frame(program)) return 1;
  program.read_for(1s);  // let start-up finish before measuring

  const std::optional<ProcessCpu> before = read_process_cpu(program.pid());
  const auto start = BenchClock::now();
  const ReadResult idle = program.read_for(std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::duration<double>(seconds)));
  const double measured = std::chrono::duration<double>(BenchClock::now() - start).count();
  const std::optional<ProcessCpu> after = read_process_cpu(program.pid());
  const QuitResult quit = program.quit();

  std::printf("telvanto at the directory screen (40 entries, 80x25, xterm-256color), idle for %.1f s\n", measured);
  if (!before || !after) {
    std::fprintf(stderr, "telvanto ended while it was measured\n");
    return 1;
  }
  print_idle_figures(*before, *after, measured, idle.bytes);
  if (const std::string problem = quit_problem(quit); !problem.empty()) print_note("note: " + problem);
  return 0;
}
