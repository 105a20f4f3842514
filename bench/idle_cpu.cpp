// What telvanto costs while nobody types: the processor time and the wake-ups while it sits
// at the directory screen, in a menu, in the help, in the dialing box with a modem that says
// nothing, and in the call timer (whose clock changes once a second). abook, an ncurses
// address book, sits at its list in the same run, measured the same way.
//
//   bench_idle_cpu [seconds]     (default 10, for each screen)
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/figures.h"
#include "bench/support/process_cpu.h"
#include "bench/support/sample.h"
#include "bench/support/telvanto_program.h"
#include "bench/support/reference_program.h"
#include "tests/support/scratch_folder.h"

namespace {

using namespace std::chrono_literals;

double seconds_from(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  return seconds > 0 ? seconds : 10.0;
}

// The far end of COM1: a pseudo-terminal that answers nothing, kept open for the run.
struct SilentModem {
  int master = -1, slave = -1;
  std::string path;
  SilentModem() {
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return;
    path = ::ttyname(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  }
  ~SilentModem() {
    if (master >= 0) ::close(master);
    if (slave >= 0) ::close(slave);
  }
  SilentModem(const SilentModem&) = delete;
  SilentModem& operator=(const SilentModem&) = delete;
  // What the program sent to the modem goes nowhere; it must not fill the line up.
  void drain() const {
    char bytes[4096];
    while (::read(master, bytes, sizeof bytes) > 0) {
    }
  }
};

struct Screen {
  const char* name;
  const char* keys;  // typed at the directory screen to get there
  const char* shows; // the text that says it is there
  const char* goal;      // wake-ups per second
  const char* cpu_goal;  // time on the processor
};

constexpr Screen kScreens[] = {
    {"directory screen", "", " F1=Hlp", "0 per s", "0.000 %"},
    {"exit menu (F10)", "\x1b[21~", "Exit to DOS", "0 per s", "0.000 %"},
    {"help (F1)", "\x1bOP", "Escape to Exit", "0 per s", "0.000 %"},
    {"dialing box, silent modem (Enter)", "\r", "Pickup Phone", "0 per s", "0.000 %"},
    {"call timer (F5), a clock on screen", "\x1b[15~", "The time is now", "at most 1 per s", "at most 0.1 %"},
};

struct Idle {
  double cpu_percent = 0, run_percent = -1, wakeups = -1;
  std::size_t bytes = 0;
};

// Reads for `seconds` and what the process used meanwhile.
std::optional<Idle> measure(PtyProgram& program, double seconds, const SilentModem* modem) {
  const std::optional<ProcessCpu> before = read_process_cpu(program.pid());
  const auto start = BenchClock::now();
  const ReadResult read =
      program.read_for(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::duration<double>(seconds)));
  const double measured = std::chrono::duration<double>(BenchClock::now() - start).count();
  const std::optional<ProcessCpu> after = read_process_cpu(program.pid());
  if (modem != nullptr) modem->drain();
  if (!before || !after) return std::nullopt;
  Idle idle;
  const double tick_s = 1.0 / static_cast<double>(clock_ticks_per_second());
  idle.cpu_percent = 100.0 * static_cast<double>(after->ticks - before->ticks) * tick_s / measured;
  if (before->run_ns && after->run_ns)
    idle.run_percent = 100.0 * static_cast<double>(*after->run_ns - *before->run_ns) / 1e9 / measured;
  if (before->voluntary_switches && after->voluntary_switches)
    idle.wakeups = static_cast<double>(*after->voluntary_switches - *before->voluntary_switches) / measured;
  idle.bytes = read.bytes;
  return idle;
}

void print_idle(const std::string& name, const Idle& idle, const char* wakeup_goal, const char* cpu_goal) {
  print_note(name);
  print_figure("  wake-ups", idle.wakeups, 1, "per s", wakeup_goal);
  print_figure("  CPU, utime+stime", idle.cpu_percent, 2, "%", "");
  if (idle.run_percent >= 0) print_figure("  CPU, time on the processor (schedstat)", idle.run_percent, 3, "%", cpu_goal);
  print_figure("  output", static_cast<double>(idle.bytes), 0, "bytes", "");
}

bool has(const std::string& out, std::string_view text) { return out.find(text) != std::string::npos; }

// telvanto, started afresh on the sample directory, brought to the screen and measured.
bool measure_screen(const ScratchFolder& folder, const Screen& screen, double seconds) {
  SilentModem modem;
  PtyProgram program(telvanto_options(folder.path(), {"telvanto.dir"}, {modem.path}));
  if (!wait_for_first_frame(program)) return false;
  program.read_for(500ms);
  program.clear_output();
  program.send(screen.keys);
  if (*screen.keys != '\0' &&
      !program.read_until([&](const std::string& out) { return has(out, screen.shows); }, 5000ms)) {
    std::fprintf(stderr, "%s: not shown within 5 s\n", screen.name);
    return false;
  }
  program.read_for(1s);  // let the screen settle before measuring
  modem.drain();
  const std::optional<Idle> idle = measure(program, seconds, &modem);
  if (!idle) {
    std::fprintf(stderr, "telvanto ended while it was measured\n");
    return false;
  }
  print_idle(std::string("telvanto, ") + screen.name, *idle, screen.goal, screen.cpu_goal);
  return true;
}

std::vector<std::string> sample_lines(const ScratchFolder& folder) {
  std::ifstream in(folder.path() / "telvanto.dir");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void measure_reference(const ScratchFolder& folder, double seconds) {
  ScratchFolder home;
  const std::optional<PtyOptions> options = reference_options(home.path(), sample_lines(folder));
  if (!options) return;  // said why on stderr
  PtyProgram abook(*options);
  if (!abook.started() || !abook.read_until([](const std::string& out) { return has(out, "555"); }, 5000ms)) {
    std::fprintf(stderr, "%s showed no list within 5 s\n", kReferenceName.data());
    return;
  }
  abook.read_for(1s);
  if (const std::optional<Idle> idle = measure(abook, seconds, nullptr))
    print_idle(std::string(kReferenceName) + ", its list", *idle, "", "");
  abook.send(kReferenceQuit);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = seconds_from(argc, argv);
  ScratchFolder folder;
  if (!prepare_sample(folder)) return 1;
  std::printf("idle for %.1f s on each screen (sample directory, 80x25, xterm-256color)\n", seconds);
  bool all = true;
  for (const Screen& screen : kScreens) all = measure_screen(folder, screen, seconds) && all;
  measure_reference(folder, seconds);
  return all ? 0 : 1;
}
