// How long F6 takes to print a full directory to a file printer: from the write of the key
// to the moment the file holds every entry's 81 bytes.
//
//   bench_print_directory [runs]     (default 20)
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/directory_lines.h"
#include "bench/support/figures.h"
#include "bench/support/sample.h"
#include "bench/support/telvanto_program.h"

namespace {

using namespace std::chrono_literals;

constexpr int kEntries = 19999;
constexpr std::string_view kF6 = "\x1b[17~";
constexpr auto kRunTimeout = 10s;

int runs_from(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  return runs > 0 ? runs : 20;
}

std::uintmax_t size_of(const std::filesystem::path& file) {
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 ? static_cast<std::uintmax_t>(info.st_size) : 0;
}

// One F6; the time until the file is complete, or a negative value when it never was.
double print_once(PtyProgram& program, const std::filesystem::path& out, std::uintmax_t expected) {
  std::filesystem::remove(out);
  program.read_until_quiet(20ms, 2000ms, false);
  const auto sent = BenchClock::now();
  program.send(kF6);
  while (BenchClock::now() - sent < kRunTimeout) {
    if (size_of(out) >= expected) return std::chrono::duration<double, std::milli>(BenchClock::now() - sent).count();
    program.read_for(50us);  // the screen's answer is read meanwhile, so the program never waits on it
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = runs_from(argc, argv);
  ScratchFolder folder;
  if (!folder.made() || !copy_sample_config(folder.path()) ||
      !write_file(folder.path() / "telvanto.dir", directory_file_text(directory_lines(kEntries)))) {
    std::fprintf(stderr, "could not prepare the folder\n");
    return 1;
  }
  PtyProgram program(telvanto_options(folder.path(), {"telvanto.dir"}));
  if (!wait_for_first_frame(program)) return 1;
  const std::filesystem::path out = printer_file(folder.path());
  const std::uintmax_t expected = static_cast<std::uintmax_t>(kEntries) * 81;
  std::vector<double> times;
  int incomplete = 0;
  for (int r = 0; r < runs; ++r) {
    const double ms = print_once(program, out, expected);
    if (ms < 0) ++incomplete;
    else times.push_back(ms);
  }
  const std::uintmax_t last_size = size_of(out);
  const QuitResult quit = program.quit();

  std::printf("telvanto, %d entries, F6 to a file printer, %d runs\n", kEntries, runs);
  print_figure("F6 to the complete file, min", minimum(times), 1, "ms", "");
  print_figure("F6 to the complete file, median", quantile(times, 0.5), 1, "ms", "<= 200 ms");
  print_figure("F6 to the complete file, max", maximum(times), 1, "ms", "<= 200 ms");
  print_figure("bytes in the file after the last run", static_cast<double>(last_size), 0, "bytes",
               std::to_string(expected) + " bytes");
  print_figure("runs that did not complete", incomplete, 0, "", "0");
  if (const std::string problem = quit_problem(quit); !problem.empty()) print_note("note: " + problem);
  return 0;
}
