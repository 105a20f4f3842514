// How long sorting a full directory takes (F8), in-process: 19999 entries in mixed case,
// some with leading blanks, some that differ from another only in case, in a fresh random
// order for every run. Then F8 in telvanto itself beside abook's sort ("s", an ncurses
// address book) on the same shuffled entries, each started afresh, in random order: from the
// write of the key to the last byte of the sorted screen.
//
//   bench_sort [runs]     (default 7; 3 times as many runs of the programs)
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/support/directory_lines.h"
#include "bench/support/figures.h"
#include "bench/support/key_answer.h"
#include "bench/support/reference_program.h"
#include "bench/support/sample.h"
#include "bench/support/telvanto_program.h"
#include "directory/directory.h"

namespace {

constexpr int kEntries = kMaxEntries;
constexpr int kCaseTwins = 1000;  // entries that copy another with its case changed

int runs_from(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
  return runs > 0 ? runs : 7;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string swapped_case(std::string s) {
  for (char& c : s) {
    const auto byte = static_cast<unsigned char>(c);
    c = static_cast<char>(std::isupper(byte) ? std::tolower(byte) : std::toupper(byte));
  }
  return s;
}

// Lines as users type them: now all capitals, now all small, now indented by a blank or three.
std::string varied(int k) {
  std::string line = directory_line(k);
  if (k % 7 == 3) line = upper(line);
  if (k % 9 == 4) line = lower(line);
  if (k % 11 == 5) line.insert(0, static_cast<std::size_t>(1 + k % 3), ' ');
  return line;
}

std::string padded(std::string line) {
  line.resize(kLineWidth, ' ');
  return line;
}

std::vector<std::string> mixed_directory(bool with_case_twins) {
  std::vector<std::string> lines;
  const int originals = with_case_twins ? kEntries - kCaseTwins : kEntries;
  for (int k = 0; k < originals; ++k) lines.push_back(padded(varied(k)));
  for (int k = 0; with_case_twins && k < kCaseTwins; ++k)
    lines.push_back(swapped_case(lines[static_cast<std::size_t>(k * 17 % originals)]));
  return lines;
}

void fill_directory(const std::vector<std::string>& lines) {
  directory_clear();
  for (const std::string& line : lines) insert_entry(directory().entry_count, line.c_str());
}

// The first place where an entry sorts before the one above it, or -1.
int first_out_of_order() {
  for (int k = 0; k + 1 < directory().entry_count; ++k)
    if (compare_entries(k, k + 1) < 0) return k + 1;
  return -1;
}

struct SortRuns {
  std::vector<double> seconds;
  int out_of_order_runs = 0;
  int loaded = 0;
};

SortRuns time_sorts(std::vector<std::string> lines, int runs) {
  SortRuns result;
  for (int run = 0; run < runs; ++run) {
    std::mt19937 shuffle_order(static_cast<unsigned>(run + 1));
    std::shuffle(lines.begin(), lines.end(), shuffle_order);
    fill_directory(lines);
    result.loaded = directory().entry_count;
    const auto start = std::chrono::steady_clock::now();
    sort_directory(1, directory().entry_count);
    result.seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (first_out_of_order() >= 0) ++result.out_of_order_runs;
  }
  directory_clear();
  return result;
}

void print_sorts(const char* what, const SortRuns& sorts, const char* goal) {
  print_figure(std::string(what) + ", min", minimum(sorts.seconds), 3, "s", goal);
  print_figure(std::string(what) + ", median", quantile(sorts.seconds, 0.5), 3, "s", goal);
  if (sorts.out_of_order_runs > 0)
    print_note("note: " + std::to_string(sorts.out_of_order_runs) + " runs left the entries out of order");
  if (sorts.loaded != kEntries) print_note("note: only " + std::to_string(sorts.loaded) + " entries were taken");
}

using namespace std::chrono_literals;

// The shuffled lines without their padding, as a directory file and an address book hold them.
std::vector<std::string> trimmed_lines(std::vector<std::string> lines) {
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

// One program started on the lines, its first screen waited for, the key timed.
std::optional<KeyAnswer> time_sort_key(const PtyOptions& options, std::string_view ready_mark, std::string_view key,
                                       std::mt19937& pauses) {
  PtyProgram program(options);
  const auto ready = [&](const std::string& out) { return out.find(ready_mark) != std::string::npos; };
  if (!program.started() || !program.read_until(ready, 10000ms)) return std::nullopt;
  program.read_until_quiet(100ms, 5000ms, false);
  std::size_t stray = 0;
  KeyAnswer answer = time_key(program, key, pauses, stray, 200ms);
  program.send("\x1b[21~");  // telvanto's F10 asks before it ends; abook takes it as no command
  program.read_until_quiet(50ms, 2000ms);
  program.send("\r");
  program.read_until_quiet(50ms, 2000ms);
  program.send(kReferenceQuit);
  program.read_until_quiet(50ms, 2000ms);
  program.send("n");  // abook asks whether to save the sorted book
  return answer;
}

void compare_programs(std::vector<std::string> lines, int runs) {
  ScratchFolder ours, theirs;
  if (!ours.made() || !copy_sample_config(ours.path())) return;
  AnswerSummary telvanto, abook;
  std::mt19937 shuffle_order(99), pauses(5);
  bool have_abook = true;
  for (int run = 0; run < runs; ++run) {
    std::shuffle(lines.begin(), lines.end(), shuffle_order);
    const std::vector<std::string> file_lines = trimmed_lines(lines);
    write_file(ours.path() / "telvanto.dir", directory_file_text(file_lines));
    const std::optional<PtyOptions> reference =
        have_abook ? reference_options(theirs.path(), file_lines) : std::nullopt;
    have_abook = reference.has_value();
    const bool abook_first = (shuffle_order() & 1) != 0;
    for (int turn = 0; turn < 2; ++turn) {
      if ((turn == 0) == abook_first) {
        if (reference)
          if (const auto answer = time_sort_key(*reference, "555", "s", pauses)) abook.add(*answer);
      } else if (const auto answer =
                     time_sort_key(telvanto_options(ours.path(), {"telvanto.dir"}), kKeyBarMark, "\x1b[19~", pauses)) {
        telvanto.add(*answer);
      }
    }
  }
  std::printf("F8 in telvanto and s in abook on the same %d shuffled entries, %d runs each, in random order\n",
              kEntries, runs);
  print_figure("telvanto F8: key to last byte, median", quantile(telvanto.last_ms, 0.5), 2, "ms", "");
  print_figure("telvanto F8: key to last byte, p90", quantile(telvanto.last_ms, 0.9), 2, "ms", "");
  if (!have_abook) {
    print_note("abook is not installed: no comparison");
    return;
  }
  print_figure("abook s: key to last byte, median", quantile(abook.last_ms, 0.5), 2, "ms", "");
  print_figure("abook s: key to last byte, p90", quantile(abook.last_ms, 0.9), 2, "ms", "");
  print_figure("telvanto / abook, median", quantile(telvanto.last_ms, 0.5) / quantile(abook.last_ms, 0.5), 2, "",
               "<= 1.00");
  print_figure("telvanto / abook, p90", quantile(telvanto.last_ms, 0.9) / quantile(abook.last_ms, 0.9), 2, "",
               "<= 1.00");
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = runs_from(argc, argv);
  std::printf("sort_directory(1, %d), entries in mixed case, some indented: %d runs, each on a fresh shuffle\n",
              kEntries, runs);
  print_sorts("sort with case twins", time_sorts(mixed_directory(true), runs), "<= 0.5 s");
  print_note(std::to_string(kCaseTwins) + " entries differ from another only in case");
  print_sorts("sort, all entries distinct", time_sorts(mixed_directory(false), runs), "<= 0.5 s");
  compare_programs(mixed_directory(true), 3 * runs);
  return 0;
}
