// How long `telvanto --import` takes on 19999 contacts, and the most memory it holds, beside
// abook (an ncurses address book) converting the same file to its own format: a vCard file
// and a CSV file, every program started afresh in a folder of its own, in random order.
// Also half as many contacts, to show whether the time grows in line with them.
//
//   bench_import [runs]     (default 31: with fewer, one busy moment of the machine moves a
//                            median by a third)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/support/directory_lines.h"
#include "bench/support/figures.h"
#include "bench/support/sample.h"
#include "bench/support/small_launcher.h"
#include "tests/support/scratch_folder.h"

namespace {

// Half the load is kContacts / 2, which integer division makes 9999. The labels in main spell out
// 19999 and 9999 as text, so a new value here needs new labels there.
constexpr int kContacts = 19999;

// atoi gives 0 for text that is not a number, so "abc", "0" and "-3" all end up as 31 runs.
int runs_from(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 31;
  return runs > 0 ? runs : 31;
}

struct Person {
  std::string given, family, phone, email;
};

// Distinct people with distinct numbers, from the benchmarks' directory lines.
std::vector<Person> people(int count) {
  std::vector<Person> out;
  for (int k = 0; k < count; ++k) {
    // Relies on both separators being present. For "Doe, Jane            (555) 010-4477" the comma
    // is at 3 and the first double space at 9, so the family is "Doe" and the given name is the 9
    // - 3 - 2 = 4 characters from 5 on, "Jane".
    const std::string line = directory_line(k);
    const std::size_t comma = line.find(", ");
    const std::size_t name_end = line.find("  ");
    Person p;
    p.family = line.substr(0, comma);
    p.given = line.substr(comma + 2, name_end - comma - 2);
    char phone[32];
    // The area code moves on every 10000 people, which keeps the numbers distinct: k = 12345 gives
    // "(202) 555-2345".
    std::snprintf(phone, sizeof phone, "(%03d) 555-%04d", 201 + k / 10000, k % 10000);
    p.phone = phone;
    p.email = "person" + std::to_string(k) + "@example.com";
    out.push_back(p);
  }
  return out;
}

// Lines end in CRLF, as vCard requires. N takes five parts, family name first, so the three
// semicolons after the given name leave the last three empty.
std::string vcard_file(const std::vector<Person>& list) {
  std::string text;
  for (const Person& p : list)
    text += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + p.given + " " + p.family + "\r\nN:" + p.family + ";" + p.given +
            ";;;\r\nTEL;TYPE=CELL:" + p.phone + "\r\nEMAIL:" + p.email + "\r\nEND:VCARD\r\n";
  return text;
}

// Fields are joined without quoting, so a value with a comma in it would shift the columns.
// Writing the name as "Jane Doe" keeps the directory's own comma out.
std::string csv_file(const std::vector<Person>& list) {
  std::string text = "Name,E-mail,Phone\n";
  for (const Person& p : list) text += p.given + " " + p.family + "," + p.email + "," + p.phone + "\n";
  return text;
}

// Runs the program in `folder` with its output thrown away; wall time and peak resident memory.
LaunchResult run_program(const std::vector<std::string>& argv, const std::filesystem::path& folder) {
  // HOME is the run's own folder, so a program that finds its settings through HOME looks there.
  // LC_ALL outranks the other locale variables.
  return launcher_run(argv, {"PATH=/usr/bin:/bin", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "HOME=" + folder.string()},
                      folder.string());
}

// ms and kb grow together, one entry for each run that succeeded; the rest show up in failed
// alone.
struct Subject {
  std::string name;
  std::vector<double> ms, kb;
  int failed = 0;
};

// A failed run leaves no sample, so a program that gives up early cannot pull its median down.
void add(Subject& s, const LaunchResult& run) {
  if (!run.ok) {
    ++s.failed;
    return;
  }
  s.ms.push_back(run.ms);
  s.kb.push_back(run.peak_kb);
}

void print_subject(const std::string& what, const Subject& s) {
  print_figure(what + " " + s.name + ": time, median", quantile(s.ms, 0.5), 1, "ms", "");
  print_figure(what + " " + s.name + ": time, p90", quantile(s.ms, 0.9), 1, "ms", "");
  print_figure(what + " " + s.name + ": peak resident memory, median", quantile(s.kb, 0.5) / 1024.0, 1, "MB", "");
  if (s.failed > 0) print_figure(what + " " + s.name + ": runs that failed", s.failed, 0, "", "0");
}

// The half files hold the first 9999 of the same people, so they differ from the full ones in
// length alone. The first write that fails skips the remaining ones.
bool write_contact_files(const ScratchFolder& folder) {
  const std::vector<Person> everyone = people(kContacts);
  const std::vector<Person> half(everyone.begin(), everyone.begin() + kContacts / 2);
  return write_file(folder / "full.vcf", vcard_file(everyone)) && write_file(folder / "full.csv", csv_file(everyone)) &&
         write_file(folder / "half.vcf", vcard_file(half)) && write_file(folder / "half.csv", csv_file(half));
}

// The first executable found wins. An empty result means none, and main then leaves abook out of
// the plan and the report.
std::string find_abook() {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/local/bin"}) {
    const std::string path = std::string(dir) + "/abook";
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  launcher_start();
  const int runs = runs_from(argc, argv);
  ScratchFolder folder;
  if (!folder.made() || !write_contact_files(folder)) {
    std::fprintf(stderr, "cannot write the contact files\n");
    return 1;
  }
  const std::string abook = find_abook();
  if (abook.empty()) print_note("abook is not installed: no comparison");

  struct Case {
    const char* what;
    const char* file;
    const char* abook_format;
    Subject ours{"telvanto", {}, {}, 0}, theirs{"abook", {}, {}, 0};
  };
  // The order matters: the half-size case must stand two places after its full-size one, because
  // the last loop of main divides case c by case c + 2.
  std::vector<Case> cases = {{"vCard, 19999", "full.vcf", "vcard"},
                             {"CSV, 19999", "full.csv", "csv"},
                             {"vCard, 9999", "half.vcf", "vcard"},
                             {"CSV, 9999", "half.csv", "csv"}};
  std::mt19937 order(4);
  // One entry for each single start of a program: 31 runs of 4 cases make 248 entries with abook
  // and 124 without.
  std::vector<std::pair<std::size_t, bool>> plan;
  for (int run = 0; run < runs; ++run)
    for (std::size_t c = 0; c < cases.size(); ++c)
      for (const bool is_abook : {false, true})
        if (!is_abook || !abook.empty()) plan.emplace_back(c, is_abook);
  // The whole plan is shuffled, not each round, so a slow spell of the machine spreads over cases
  // and programs. The fixed seed repeats the order for the same plan.
  std::shuffle(plan.begin(), plan.end(), order);
  for (const auto& [c, is_abook] : plan) {
    Case& k = cases[c];
    ScratchFolder work;
    // A run whose folder cannot be prepared is skipped without counting as failed, so the medians
    // then rest on fewer samples.
    if (!work.made() || !copy_sample_config(work.path())) continue;
    const std::string input = (folder / k.file).string();
    if (is_abook) {
      add(k.theirs, run_program({abook, "--convert", "--informat", k.abook_format, "--infile", input, "--outformat",
                                 "abook", "--outfile", (work / "addressbook").string()},
                                work.path()));
    } else {
      add(k.ours, run_program({TELVANTO_BINARY, "--import", input}, work.path()));
    }
  }

  std::printf(
      "telvanto --import and abook --convert (to its own format) on the same contact files, each a fresh "
      "process in a folder of its own, %d runs each in random order\n",
      runs);
  for (const Case& k : cases) {
    std::printf("-- %s contacts\n", k.what);
    print_subject(k.what, k.ours);
    if (!abook.empty()) {
      print_subject(k.what, k.theirs);
      print_figure(std::string(k.what) + ": telvanto / abook, time (medians)",
                   quantile(k.ours.ms, 0.5) / quantile(k.theirs.ms, 0.5), 2, "", "<= 1.00");
      print_figure(std::string(k.what) + ": telvanto / abook, memory (medians)",
                   quantile(k.ours.kb, 0.5) / quantile(k.theirs.kb, 0.5), 2, "", "<= 1.00");
    }
  }
  // The contact count doubles, so linear time gives about 2, while time growing with the square
  // would give about 4.
  for (std::size_t c = 0; c < 2; ++c)
    print_figure(std::string(cases[c].what) + " over " + cases[c + 2].what + ", telvanto's time (medians)",
                 quantile(cases[c].ours.ms, 0.5) / quantile(cases[c + 2].ours.ms, 0.5), 2, "", "about 2: linear");
  return 0;
}
