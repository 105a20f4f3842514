// How long Ctrl-R takes to read the log: a telvanto.log of 100,000 records (timed calls on
// a hundred entries, every tenth an incoming one) read from the file, its records found and
// the calls of one entry picked out, newest first, as the box gets them.
//
//   bench_call_history [runs]     (default 20)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/figures.h"
#include "modem/call_history.h"
#include "modem/call_log.h"
#include "tests/support/scratch_folder.h"

namespace {

// Builds a synthetic log in memory, writes it once to a scratch folder, then times repeated passes
// that load the file and pick out entry 7's calls. The helpers derive every field from the record
// or entry number, so each run works on the same bytes. Building and writing happen before the
// first clock reading and stay out of the figures.
constexpr int kRecords = 100'000;
constexpr int kEntries = 100;

// atoi gives 0 for text that is not a number, so such an argument falls back to 20 just as zero or
// a negative one does.
int runs_from(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  return runs > 0 ? runs : 20;
}

std::string name_of(int entry) {
  std::string name = "Person " + std::to_string(entry) + ", Someone     () -";
  name.resize(29, ' ');
  return name;
}

std::string digits_of(int entry) { return "617555" + std::to_string(1000 + entry); }

// Hours cycle through 1 to 11, so 12 never appears: 3725 gives 02:02:05 AM, and 39600 wraps to
// 01:00:00 AM.
std::string clock_of(int second) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d AM", 1 + second / 3600 % 11, second / 60 % 60, second % 60);
  return text;
}

std::string log_text() {
  std::string text;
  text.reserve(static_cast<std::size_t>(kRecords) * 240);
  for (int i = 0; i < kRecords; ++i) {
    // 37 shares no factor with 100, so each block of 100 records visits every entry once; entry 7
    // comes at i = 11, 111, 211 and so on, 1,000 records in all.
    const int entry = i * 37 % kEntries;
    const std::string date = "Today's Date:" + std::to_string(1 + i % 12) + "/" + std::to_string(1 + i % 28) + "/2026";
    if (i % 10 == 9) {
      // Dropping three digits leaves the number without its area code: 6175551003 becomes 5551003.
      text += incoming_call_record(date, name_of(entry), clock_of(i), digits_of(entry).substr(3), "\r\n");
    } else {
      text += call_record_start(date, name_of(entry), clock_of(i), digits_of(entry), "\r\n");
      text += call_record_end(clock_of(i + 90), "00:01:30 ", "\r\n");
    }
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = runs_from(argc, argv);
  ScratchFolder folder;
  const std::string text = log_text();
  if (!folder.made() || !write_file(folder / kCallLogFile, text)) {
    print_note("note: the scratch folder could not be made");
    return 1;
  }
  const std::string path = (folder / kCallLogFile).string();
  const std::string digits = digits_of(7);
  // The lambda holds `digits` by reference, so that string must outlive `entry`.
  const EntryCalls entry{
      .name = name_of(7), .dialed = {digits}, .is_caller = [&](std::string_view d) { return d == digits; }};
  std::vector<double> ms;
  std::size_t found = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    // A fresh string each run makes every pass pay for its own buffer.
    std::string read;
    if (read_call_log_file(path.c_str(), read) != LogRead::read) {
      print_note("note: the log could not be read");
      return 1;
    }
    const std::vector<LoggedCall> calls = calls_of_entry(read, entry);
    // The clock is read before `calls` and `read` are destroyed, so freeing them is not counted.
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    found = calls.size();
  }
  print_figure("read 100,000 records and pick one entry's calls, median", quantile(ms, 0.5), 2, "ms", "<= 50 ms");
  print_figure("read 100,000 records and pick one entry's calls, max", maximum(ms), 2, "ms", "<= 50 ms");
  print_note("log of " + std::to_string(text.size() / 1024) + " KiB, CR LF line ends; " + std::to_string(found) +
             " calls of the entry found; " + std::to_string(runs) + " runs, the file in the page cache");
  return 0;
}
