// What telvanto costs while it waits with nothing to do, screen by screen, beside abook (an
// ncurses address book) idle in the same run: the wake-ups a second (voluntary context
// switches of the process), its time on the processor by /proc/PID/schedstat (and by
// utime+stime), and the bytes it writes meanwhile. Screens: the directory, a menu (F10's),
// the help, the dialing box with a modem that never answers, the call timer (a clock on
// screen) and the save box's two-second pause. abook is measured at the same moments on its
// list, its help and its entry view. Then a second telvanto whose dial prefix is all pauses
// ('~', a second each) is measured in the middle of that pause of its dialing string.
//
//   bench_idle_cpu [seconds]     (default 10; the save box is measured for 1.5 s)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/figures.h"
#include "bench/support/process_cpu.h"
#include "bench/support/reference_program.h"
#include "bench/support/sample.h"
#include "bench/support/telvanto_program.h"
#include "config/settings/config_record.h"
#include "tests/support/fake_modem.h"

namespace {

using namespace std::chrono_literals;

struct Screen {
  const char* name;
  std::string_view open;   // telvanto's keys that show it
  std::string_view mark;   // text that tells it is shown
  std::string_view close;  // the keys that leave it again
  const char* abook_name;  // abook's screen measured at the same time
  std::string_view abook_open, abook_close;
  const char* goal;
};

constexpr std::string_view kF1 = "\x1bOP";
constexpr std::string_view kF5 = "\x1b[15~";
constexpr std::string_view kF9 = "\x1b[20~";
constexpr std::string_view kF10 = "\x1b[21~";

const Screen kScreens[] = {
    {"directory screen", "", "", "", "list", "", "", "0 per s, 0.00 %"},
    {"F10's menu", kF10, "Exit to DOS", "\x1b", "entry view (Enter)", "\r", "q", "0 per s, 0.00 %"},
    {"help", kF1, "Escape to Exit", "\x1b", "help (?)", "?", " ", "0 per s, 0.00 %"},
    {"dialing box, silent modem", "\r", "Pickup Phone", "\x1b", "list", "", "", "0 per s, 0.00 %"},
    {"call timer", kF5, "The time is now", "xy", "list", "", "", "at most 1 per s"},
};

double seconds_from(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  return seconds > 0 ? seconds : 10.0;
}

std::vector<std::string> sample_lines(const ScratchFolder& folder) {
  std::ifstream in(folder.path() / "telvanto.dir");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Reading {
  std::optional<ProcessCpu> before, after;
  std::size_t bytes = 0;
};

// Both programs read for `seconds` at once, each from its first reading to its last.
double measure_together(PtyProgram& a, Reading& ra, PtyProgram* b, Reading& rb, double seconds) {
  ra.before = read_process_cpu(a.pid());
  if (b != nullptr) rb.before = read_process_cpu(b->pid());
  const auto start = BenchClock::now();
  const auto end = start + std::chrono::duration_cast<BenchClock::duration>(std::chrono::duration<double>(seconds));
  while (BenchClock::now() < end) {
    ra.bytes += a.read_for(20ms).bytes;
    if (b != nullptr) rb.bytes += b->read_for(20ms).bytes;
  }
  const double measured = std::chrono::duration<double>(BenchClock::now() - start).count();
  ra.after = read_process_cpu(a.pid());
  if (b != nullptr) rb.after = read_process_cpu(b->pid());
  return measured;
}

void print_reading(const std::string& what, const Reading& r, double seconds, const char* goal) {
  if (!r.before || !r.after) {
    print_note(what + ": the program ended while it was measured");
    return;
  }
  if (r.before->voluntary_switches && r.after->voluntary_switches)
    print_figure(what + ", wake-ups",
                 static_cast<double>(*r.after->voluntary_switches - *r.before->voluntary_switches) / seconds, 1,
                 "per s", goal);
  if (r.before->run_ns && r.after->run_ns)
    print_figure(what + ", CPU (schedstat)",
                 100.0 * static_cast<double>(*r.after->run_ns - *r.before->run_ns) / 1e9 / seconds, 3, "%", "");
  const double tick_s = 1.0 / static_cast<double>(clock_ticks_per_second());
  print_figure(what + ", CPU (utime+stime)",
               100.0 * static_cast<double>(r.after->ticks - r.before->ticks) * tick_s / seconds, 2, "%", "");
  print_figure(what + ", output", static_cast<double>(r.bytes), 0, "bytes", "");
}

bool show(PtyProgram& program, std::string_view keys, std::string_view mark) {
  program.clear_output();
  if (keys.empty()) return true;
  program.send(keys);
  if (mark.empty()) {
    program.read_until_quiet(100ms, 2000ms);
    return true;
  }
  return program.read_until([&](const std::string& out) { return out.find(mark) != std::string::npos; }, 5000ms)
      .has_value();
}

void leave(PtyProgram& program, std::string_view keys) {
  for (const char key : keys) {
    program.send(std::string_view(&key, 1));
    program.read_until_quiet(100ms, 2000ms);
  }
}

// The folder's tvconfig.dat with a dial prefix of `pauses` pauses (at most 20): the dialing
// string waits that many seconds after the dial command before its digits go out.
bool give_pauses_for_prefix(const std::filesystem::path& folder, std::size_t pauses) {
  const std::filesystem::path path = folder / "tvconfig.dat";
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.size() != kConfigFileSize) return false;
  ConfigRecord record{};
  config_decode(bytes, record);
  record.dial_prefix.fill('\0');
  std::fill_n(record.dial_prefix.begin(), std::min(pauses, record.dial_prefix.size() - 1), '~');
  const auto encoded = config_encode(record);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
  return out.good();
}

// Enter on the first entry of a telvanto whose dial prefix is all pauses, measured once the
// dial command has reached the modem and half a second more, while the digits still wait.
void measure_dialing_pause(double seconds) {
  const double measured_for = std::min(seconds, 17.0);
  const auto pauses = static_cast<std::size_t>(measured_for) + 3;
  ScratchFolder folder;
  FakeModem modem;
  if (!prepare_sample(folder) || modem.path().empty() || !give_pauses_for_prefix(folder.path(), pauses)) {
    print_note("cannot prepare telvanto with pauses in its dial prefix");
    return;
  }
  PtyProgram telvanto(telvanto_options(folder.path(), {"telvanto.dir"}, {modem.path()}));
  if (!wait_for_first_frame(telvanto)) return;
  telvanto.read_for(1s);
  if (!show(telvanto, "\r", "Pickup Phone") || !modem.wait_for("ATDT", 5000ms)) {
    print_note("telvanto did not start dialing");
    return;
  }
  telvanto.read_for(500ms);
  const std::size_t before = modem.received().size();
  Reading pause;
  const double measured = measure_together(telvanto, pause, nullptr, pause, measured_for);
  std::printf("-- the dialing string's '~' pause (a dial prefix of %zu), %.1f s of it\n", pauses, measured);
  if (modem.received().size() != before) print_note("the modem received more during the pause: not a pause");
  print_reading("telvanto, '~' pause", pause, measured, "0 per s, 0.00 %");
  telvanto.send("\x1b");  // hangs up once the digits have gone out
  modem.wait_for("ATH0", 10000ms);
  const QuitResult quit = telvanto.quit();
  if (const std::string problem = quit_problem(quit); !problem.empty()) print_note("note: telvanto: " + problem);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = seconds_from(argc, argv);
  ScratchFolder folder, reference_folder;
  FakeModem modem;  // COM1's far end: it never answers
  if (!prepare_sample(folder) || modem.path().empty()) return 1;
  PtyProgram telvanto(telvanto_options(folder.path(), {"telvanto.dir"}, {modem.path()}));
  if (!wait_for_first_frame(telvanto)) return 1;
  std::unique_ptr<PtyProgram> abook;
  if (prepare_sample(reference_folder))
    if (const std::optional<PtyOptions> options =
            reference_options(reference_folder.path(), sample_lines(reference_folder)))
      abook = std::make_unique<PtyProgram>(*options);
  telvanto.read_for(1s);  // let start-up finish before measuring
  if (abook) abook->read_for(1s);

  std::printf(
      "telvanto (sample directory, a silent fake modem on COM1) and abook (the same entries), 80x25, "
      "xterm-256color, each screen idle for %.1f s with both measured at once\n",
      seconds);
  for (const Screen& screen : kScreens) {
    if (!show(telvanto, screen.open, screen.mark)) {
      print_note(std::string("telvanto did not show its ") + screen.name);
      continue;
    }
    if (abook) show(*abook, screen.abook_open, "");
    telvanto.read_for(500ms);
    Reading ours, theirs;
    const double measured = measure_together(telvanto, ours, abook.get(), theirs, seconds);
    std::printf("-- %s (abook: %s)\n", screen.name, screen.abook_name);
    print_reading(std::string("telvanto, ") + screen.name, ours, measured, screen.goal);
    if (abook) print_reading(std::string("abook, ") + screen.abook_name, theirs, measured, "");
    leave(telvanto, screen.close);
    if (abook) leave(*abook, screen.abook_close);
  }

  // The save box stays two seconds; its middle 1.5 s are measured.
  telvanto.clear_output();
  telvanto.send(kF9);
  telvanto.read_for(200ms);
  Reading save;
  const double measured = measure_together(telvanto, save, nullptr, save, 1.5);
  std::printf("-- save box (F9), %.1f s of its pause\n", measured);
  print_reading("telvanto, save box", save, measured, "at most 1 per s");
  telvanto.read_until_quiet(500ms, 3000ms);

  const QuitResult quit = telvanto.quit();
  if (abook) abook->quit(kReferenceQuit, "");
  if (!abook) print_note("abook is not installed: no comparison");
  if (const std::string problem = quit_problem(quit); !problem.empty()) print_note("note: telvanto: " + problem);
  measure_dialing_pause(seconds);
  return 0;
}
