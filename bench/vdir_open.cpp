// telvanto on a vdir of 10,000 cards beside `khard list` on the same folder, in the same
// run: fork to the first complete frame of the cards' rows against khard's whole listing,
// and the peak resident memory of each; then, with telvanto on the folder, the time from a
// card's rename into the folder (as vdirsyncer writes one) to its row on the screen, and
// telvanto's wake-ups while nothing changes.
//
//   bench_vdir_open [runs]     (default 7)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/figures.h"
#include "bench/support/process_cpu.h"
#include "bench/support/sample.h"
#include "bench/support/telvanto_program.h"
#include "tests/support/scratch_folder.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kCards = 10000;
constexpr int kListRows = 23;

int runs_from(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
  return runs > 0 ? runs : 7;
}

// Four letters for k: names hold no digits (every digit of a row is dialed).
std::string letters(int k) {
  std::string out(4, 'a');
  for (int i = 3; i >= 0; --i, k /= 26) out[static_cast<std::size_t>(i)] = static_cast<char>('a' + k % 26);
  out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

// A card as phones hand them out: names, a mobile number, every tenth a work number too,
// a mail address, UID and REV; CRLF.
std::string card(int k, const std::string& uid) {
  const std::string family = "Fam" + letters(k);
  std::string text = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:Given " + family + "\r\nN:" + family +
                     ";Given;;;\r\nTEL;TYPE=CELL:+1 555 " + std::to_string(1000000 + k).substr(1) + "\r\n";
  if (k % 10 == 0) text += "TEL;TYPE=WORK:+1 555 " + std::to_string(2000000 + k).substr(1) + "\r\n";
  text += "EMAIL;TYPE=INTERNET:given." + letters(k) + "@example.com\r\nREV:20240101T000000Z\r\nEND:VCARD\r\n";
  return text;
}

bool write_cards(const fs::path& vdir) {
  fs::create_directories(vdir);
  for (int k = 0; k < kCards; ++k) {
    const std::string uid = "card-" + letters(k) + "-" + std::to_string(k);
    if (!write_file(vdir / (uid + ".vcf"), card(k, uid))) return false;
  }
  return true;
}

// The name on the last list row of the first frame: the rows sort by family name, mobile
// before work.
std::string last_row_name() {
  std::vector<std::string> rows;
  for (int k = 0; rows.size() < kListRows; ++k) {
    rows.push_back("Fam" + letters(k) + ", Given (mobile)");
    if (k % 10 == 0) rows.push_back("Fam" + letters(k) + ", Given (work)");
  }
  return rows[kListRows - 1];
}

struct Khard {
  double ms = 0;
  long resident_kb = 0;
  int status = -1;
};

Khard khard_list(const fs::path& config) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execlp("khard", "khard", "-c", config.c_str(), "list", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  Khard run;
  run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  run.resident_kb = usage.ru_maxrss;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

struct Start {
  std::vector<double> ms, resident_kb;
  std::string problems;
};

void telvanto_once(const fs::path& folder, const std::string& last_row, Start& start) {
  PtyProgram program(telvanto_options(folder, {"office"}));
  const auto frame = [&](const std::string& out) {
    return out.find(kKeyBarMark) != std::string::npos && out.find(last_row) != std::string::npos;
  };
  if (const auto shown = program.read_until(frame, 20000ms)) {
    start.ms.push_back(std::chrono::duration<double, std::milli>(*shown - program.started_at()).count());
    if (const auto kb = read_peak_resident_kb(program.pid())) start.resident_kb.push_back(static_cast<double>(*kb));
  } else {
    start.problems += " no first frame within 20 s;";
  }
  program.quit();
}

// Renames new cards into the folder and times their rows' coming.
void changes_shown(const fs::path& folder, int runs) {
  PtyProgram program(telvanto_options(folder, {"office"}));
  if (!program.read_until([](const std::string& out) { return out.find(kKeyBarMark) != std::string::npos; }, 20000ms)) {
    print_note("telvanto showed no first frame on the folder");
    return;
  }
  program.read_until_quiet(200ms, 5000ms, false);
  std::vector<double> shown_ms;
  for (int run = 0; run < runs; ++run) {
    const std::string uid = "new-" + std::to_string(run);
    const fs::path temporary = folder / "office" / ("." + uid + ".tmp");
    // It sorts right after the bar's entry, the first: the bar stays, the new row shows below it.
    write_file(temporary, "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:Zz" + letters(run) +
                              " FamAaaa\r\nN:FamAaaa;Zz" + letters(run) + ";;;\r\nTEL:555 0100\r\nEND:VCARD\r\n");
    program.clear_output();
    const auto renamed = BenchClock::now();
    fs::rename(temporary, folder / "office" / (uid + ".vcf"));
    // Idle, the program writes nothing: the frame that follows the rename is the new row's.
    // (A frame holds only the cells that changed, so the name is not looked for in it.)
    const auto first = program.read_until([](const std::string& out) { return !out.empty(); }, 5000ms);
    const ReadResult rest = program.read_until_quiet(30ms, 2000ms, false);
    if (first)
      shown_ms.push_back(
          std::chrono::duration<double, std::milli>((rest.last_byte ? *rest.last_byte : *first) - renamed).count());
    program.read_until_quiet(100ms, 2000ms, false);
  }
  print_figure("another writer's card: rename to the last byte of its frame, median", quantile(shown_ms, 0.5), 2, "ms",
               "<= 50");
  print_figure("another writer's card: rename to the last byte of its frame, max", maximum(shown_ms), 2, "ms", "");
  if (static_cast<int>(shown_ms.size()) != runs)
    print_note(std::to_string(runs - static_cast<int>(shown_ms.size())) + " cards did not show within 5 s");

  const auto before = read_process_cpu(program.pid());
  std::this_thread::sleep_for(3s);
  const auto after = read_process_cpu(program.pid());
  if (before && after && before->voluntary_switches && after->voluntary_switches)
    print_figure("telvanto on the folder, nothing changing: wake-ups a second",
                 static_cast<double>(*after->voluntary_switches - *before->voluntary_switches) / 3.0, 2, "", "0");
  program.quit();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = runs_from(argc, argv);
  ScratchFolder folder;
  if (!folder.made() || !copy_sample_config(folder.path()) || !write_cards(folder / "office")) {
    std::fprintf(stderr, "cannot write %d cards\n", kCards);
    return 1;
  }
  std::ofstream(folder / "khard.conf") << "[addressbooks]\n[[office]]\npath = " << (folder / "office").string()
                                       << "/\n[general]\ndefault_action = list\n";
  if (khard_list(folder / "khard.conf").status != 0) {
    std::fprintf(stderr, "khard list failed (scripts/deps.sh test installs khard)\n");
    return 1;
  }
  const std::string last_row = last_row_name();
  Start telvanto;
  std::vector<double> khard_ms, khard_kb;
  // In turn, so that a busy moment of the machine falls on both alike.
  for (int run = 0; run < runs; ++run) {
    telvanto_once(folder.path(), last_row, telvanto);
    const Khard k = khard_list(folder / "khard.conf");
    khard_ms.push_back(k.ms);
    khard_kb.push_back(static_cast<double>(k.resident_kb));
  }
  print_note(std::to_string(kCards) + " cards, " + std::to_string(kCards + kCards / 10) + " numbers; " +
             std::to_string(runs) + " runs of each, in turn");
  print_figure("telvanto: fork to the first complete frame, median", quantile(telvanto.ms, 0.5), 2, "ms", "");
  print_figure("khard list: fork to exit, median", quantile(khard_ms, 0.5), 2, "ms", "");
  print_figure("telvanto / khard list, median time", quantile(telvanto.ms, 0.5) / quantile(khard_ms, 0.5), 3, "",
               "<= 0.1");
  print_figure("telvanto: peak resident memory (VmHWM), median", quantile(telvanto.resident_kb, 0.5) / 1024.0, 2, "MB",
               "");
  print_figure("khard list: peak resident memory (ru_maxrss), median", quantile(khard_kb, 0.5) / 1024.0, 2, "MB", "");
  print_figure("telvanto / khard list, peak memory", quantile(telvanto.resident_kb, 0.5) / quantile(khard_kb, 0.5), 3,
               "", "< 1");
  if (!telvanto.problems.empty()) print_note("telvanto:" + telvanto.problems);
  changes_shown(folder.path(), 20);
  return 0;
}
