// How long a dial takes to reach the modem: from Enter on the directory screen to the last
// byte of the dial command on the port, in a directory of 19999 entries, with a fake modem
// on a pseudo-terminal as COM1. Each dial is hung up with a key before the next.
//
//   bench_dial_path [dials]     (default 50)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/directory_lines.h"
#include "bench/support/figures.h"
#include "bench/support/sample.h"
#include "bench/support/telvanto_program.h"
#include "tests/support/fake_modem.h"
#include "tests/support/scratch_folder.h"

namespace {

using namespace std::chrono_literals;

constexpr int kEntries = 19999;
constexpr std::string_view kEnd = "\x1b[F";

int dials_from(int argc, char** argv) {
  const int dials = argc > 1 ? std::atoi(argv[1]) : 50;
  return dials > 0 ? dials : 50;
}

// Waits, reading the program's output too, until the modem has received `done` after `from`;
// the moment it had, or nothing after 5 s.
std::optional<BenchClock::time_point> modem_received(FakeModem& modem, PtyProgram& program, std::size_t from,
                                                     const std::function<bool(std::string_view)>& done) {
  const auto deadline = BenchClock::now() + 5s;
  while (BenchClock::now() < deadline) {
    const std::string& got = modem.received();
    const auto now = BenchClock::now();
    if (got.size() > from && done(std::string_view(got).substr(from))) return now;
    program.read_ready(0us);
    std::this_thread::sleep_for(20us);
  }
  return std::nullopt;
}

// The dial command is whole once a carriage return follows its "ATD".
bool dial_sent(std::string_view bytes) {
  const std::size_t at = bytes.find("ATD");
  return at != std::string_view::npos && bytes.find('\r', at) != std::string_view::npos;
}

bool hung_up(std::string_view bytes) { return bytes.find("ATH0\r") != std::string_view::npos; }

}  // namespace

int main(int argc, char** argv) {
  const int dials = dials_from(argc, argv);
  ScratchFolder folder;
  FakeModem modem;
  if (!copy_sample_config(folder.path()) || modem.path().empty()) return 1;
  write_file(folder / "telvanto.dir", directory_file_text(directory_lines(kEntries)));
  PtyProgram program(telvanto_options(folder.path(), {"telvanto.dir"}, {modem.path()}));
  if (!wait_for_first_frame(program)) return 1;
  program.send(kEnd);  // the bar on an entry near the end of the list
  program.read_until_quiet(100ms, 2000ms);
  std::vector<double> ms;
  for (int i = 0; i < dials; ++i) {
    const std::size_t before = modem.received().size();
    const auto enter = BenchClock::now();
    program.send("\r");
    const std::optional<BenchClock::time_point> sent = modem_received(modem, program, before, dial_sent);
    if (!sent) {
      std::fprintf(stderr, "dial %d: the dial command did not reach the modem\n", i + 1);
      return 1;
    }
    ms.push_back(std::chrono::duration<double, std::milli>(*sent - enter).count());
    program.read_until_quiet(20ms, 1000ms);  // the box is on the screen before the key
    program.send("x");
    if (!modem_received(modem, program, before, hung_up)) {
      std::fprintf(stderr, "dial %d: no hang-up\n", i + 1);
      return 1;
    }
    program.read_until_quiet(20ms, 1000ms);
  }
  print_figure("dial path, Enter to the dial command's last byte, median", quantile(ms, 0.5), 2, "ms", "below 5 ms");
  print_figure("dial path, 90th percentile", quantile(ms, 0.9), 2, "ms", "below 5 ms");
  print_figure("dial path, slowest", maximum(ms), 2, "ms", "below 5 ms");
  print_note(std::to_string(dials) + " dials in a directory of " + std::to_string(kEntries) + " entries");
  program.send("\x1b[21~");
  program.read_until_quiet(50ms, 1000ms);
  program.send("\r");
  return 0;
}
