// How soon a key shows, and how many bytes its answer takes: telvanto beside abook (an ncurses
// address book) and a bare raw-mode echo program, each in an 80x25 pseudo-terminal of its own,
// on the same 40 entries. Measured keys: Down between middle rows, Down that scrolls the list,
// PgDn, End, and a character typed in a line editor. Each trial picks a key at random and
// gives it to the three programs in a random order, so load on the machine falls on all alike.
// Then a session of 50 mixed keys counts the bytes a slow link would have to carry.
//
//   bench_key_to_frame [trials per key]     (default 150)
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/support/figures.h"
#include "bench/support/key_answer.h"
#include "bench/support/reference_program.h"
#include "bench/support/sample.h"
#include "bench/support/telvanto_program.h"

namespace {

using namespace std::chrono_literals;

enum Key { Down, Up, PgDn, End, Home, Letter, Help, Leave, kKeys };

// The bar starts on list row 0; this many Downs put it among the entries in the middle.
constexpr int kRowsDown = 10;
constexpr double kSlowLinkBaud = 9600;  // 10 bits a byte: start, 8 data, stop

struct Subject {
  std::string name;
  std::unique_ptr<PtyProgram> program;
  std::array<std::string, kKeys> keys;
  int downs_to_bottom = 0;  // from the middle row to the last row of the list
  bool has_state = true;    // the echo program has no screen to prepare
  std::array<AnswerSummary, 5> answers;
  std::size_t stray = 0;
  std::size_t session_bytes = 0;
  std::mt19937 pauses{1};
};

struct Measured {
  const char* name;
  Key key;
};

// Measured on the directory screen; the editor's character comes after them.
constexpr std::array<Measured, 4> kMeasured = {{
    {"Down between middle rows", Down},
    {"Down that scrolls the list", Down},
    {"PgDn", PgDn},
    {"End", End},
}};
constexpr std::size_t kScrollingDown = 1;
constexpr std::size_t kEditorCharacter = 4;

int trials_from(int argc, char** argv) {
  const int trials = argc > 1 ? std::atoi(argv[1]) : 150;
  return trials > 0 ? trials : 150;
}

std::vector<std::string> sample_lines(const ScratchFolder& folder) {
  std::ifstream in(folder.path() / "telvanto.dir");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void to_middle(Subject& s) {
  if (!s.has_state) return;
  send_quietly(*s.program, s.keys[Home]);
  send_quietly(*s.program, s.keys[Down], kRowsDown);
}

// One measured key: the screen prepared, the key timed, the screen put back in the middle.
void run_trial(Subject& s, std::size_t measured) {
  const Measured& m = kMeasured[measured];
  if (s.has_state && measured == kScrollingDown)
    send_quietly(*s.program, s.keys[Down], static_cast<std::size_t>(s.downs_to_bottom));
  s.answers[measured].add(time_key(*s.program, s.keys[m.key], s.pauses, s.stray));
  if (!s.has_state) return;
  if (measured == 0) send_quietly(*s.program, s.keys[Up]);
  else to_middle(s);
}

std::optional<Subject> start_telvanto(const ScratchFolder& folder) {
  Subject s;
  s.name = "telvanto";
  s.program = std::make_unique<PtyProgram>(telvanto_options(folder.path(), {"telvanto.dir"}));
  s.keys = {"\x1b[B", "\x1b[A", "\x1b[6~", "\x1b[F", "\x1b[H", "M", "\x1bOP", "\x1b"};
  s.downs_to_bottom = 22 - kRowsDown;  // 23 list rows
  if (!wait_for_first_frame(*s.program)) return std::nullopt;
  s.program->read_until_quiet(200ms, 3000ms, false);
  return s;
}

// abook turns on the keypad's application mode, so its arrows, Home and End come as SS3; it
// has no letter jump, so its search ("/", the letter, Enter) stands in; "?" shows its help
// and any key leaves it.
std::optional<Subject> start_abook(const ScratchFolder& folder) {
  const std::optional<PtyOptions> options = reference_options(folder.path(), sample_lines(folder));
  if (!options) return std::nullopt;
  Subject s;
  s.name = kReferenceName;
  s.program = std::make_unique<PtyProgram>(*options);
  s.keys = {"\x1bOB", "\x1bOA", "\x1b[6~", "\x1bOF", "\x1bOH", "/M\r", "?", " "};
  s.downs_to_bottom = 19 - kRowsDown;  // its list shows 20 rows in 80x25
  const auto has_list = [](const std::string& out) { return out.find("555") != std::string::npos; };
  if (!s.program->started() || !s.program->read_until(has_list, 5000ms)) {
    std::fprintf(stderr, "abook showed no list within 5 s\n");
    return std::nullopt;
  }
  s.program->read_until_quiet(200ms, 3000ms, false);
  return s;
}

Subject start_echo(const ScratchFolder& folder) {
  PtyOptions options;
  options.argv = {RAW_ECHO_BINARY};
  options.working_dir = folder.path();
  Subject s;
  s.name = "raw echo";
  s.program = std::make_unique<PtyProgram>(options);
  s.keys = {"\x1b[B", "\x1b[A", "\x1b[6~", "\x1b[F", "\x1b[H", "M", "\x1bOP", "\x1b"};
  s.has_state = false;
  s.program->read_for(100ms);
  return s;
}

// 50 keys as someone reading a directory types them: moves, scrolls, a page, the end, a
// letter jump, the help and back.
std::vector<Key> session_keys() {
  std::vector<Key> keys;
  const auto add = [&](Key key, int times) { keys.insert(keys.end(), static_cast<std::size_t>(times), key); };
  add(Down, 12);  // to the last row
  add(Down, 8);   // scrolling
  add(PgDn, 2);
  add(Up, 3);
  add(End, 1);
  add(Home, 1);
  add(Letter, 1);
  add(Down, 4);
  add(Help, 1);
  add(Leave, 1);
  add(Down, 10);
  add(PgDn, 1);
  add(End, 1);
  add(Home, 1);
  add(Help, 1);
  add(Leave, 1);
  add(Down, 1);
  return keys;
}

void run_session(Subject& s) {
  if (!s.has_state) return;
  send_quietly(*s.program, s.keys[Home]);
  for (const Key key : session_keys()) {
    KeyAnswer answer = time_key(*s.program, s.keys[key], s.pauses, s.stray);
    s.session_bytes += answer.bytes;
  }
  to_middle(s);
}

void start_editing(Subject& s) {
  if (!s.has_state) return;
  if (s.name == "telvanto") {
    send_quietly(*s.program, "\x1bOQ");  // F2 edits the entry under the bar
    send_quietly(*s.program, "\x1b[F");  // and End goes after its text
  } else {
    send_quietly(*s.program, "a");  // abook asks for the new entry's name on a line of its own
  }
}

void stop_editing(Subject& s) {
  if (!s.has_state) return;
  if (s.name == "telvanto") {
    send_quietly(*s.program, "\r");    // the text is as it was
    send_quietly(*s.program, "\x1b");  // and keep_menu is cancelled
  } else {
    send_quietly(*s.program, "\r");  // an empty name adds nothing
  }
}

void print_summary(const std::string& name, const AnswerSummary& a) {
  const std::string prefix = name + ": ";
  print_figure(prefix + "to first byte, median", quantile(a.first_ms, 0.5), 3, "ms", "");
  print_figure(prefix + "to first byte, p90", quantile(a.first_ms, 0.9), 3, "ms", "");
  print_figure(prefix + "to last byte, median", quantile(a.last_ms, 0.5), 3, "ms", "");
  print_figure(prefix + "to last byte, p90", quantile(a.last_ms, 0.9), 3, "ms", "");
  print_figure(prefix + "bytes, median", quantile(a.bytes, 0.5), 0, "bytes", "");
  print_figure(prefix + "bytes, max", maximum(a.bytes), 0, "bytes", "");
  if (a.unanswered > 0) print_figure(prefix + "keys without an answer", a.unanswered, 0, "", "0");
  if (const std::string note = cluster_note(a.last_ms, "ms"); !note.empty()) print_note(prefix + "last byte: " + note);
}

double ratio(const AnswerSummary& a, const AnswerSummary& b, double q) {
  const double under = quantile(b.last_ms, q);
  return under > 0 ? quantile(a.last_ms, q) / under : 0;
}

void print_comparison(const char* what, std::size_t k, const Subject& t, const Subject* abook, const Subject& echo,
                      const char* abook_goal) {
  std::printf("-- %s\n", what);
  print_summary(t.name, t.answers[k]);
  if (abook != nullptr) print_summary(abook->name, abook->answers[k]);
  print_summary(echo.name, echo.answers[k]);
  if (abook != nullptr) {
    print_figure("telvanto / abook, last byte, median", ratio(t.answers[k], abook->answers[k], 0.5), 2, "", abook_goal);
    print_figure("telvanto / abook, last byte, p90", ratio(t.answers[k], abook->answers[k], 0.9), 2, "", abook_goal);
    const double abook_bytes = quantile(abook->answers[k].bytes, 0.5);
    if (abook_bytes > 0)
      print_figure("telvanto / abook, bytes (medians)", quantile(t.answers[k].bytes, 0.5) / abook_bytes, 2, "",
                   k == kScrollingDown ? "<= 1.2" : "");
  }
  print_figure("telvanto / raw echo, last byte, median", ratio(t.answers[k], echo.answers[k], 0.5), 2, "", "");
  print_note("telvanto's answer: " + visible_bytes(t.answers[k].sample));
}

void print_session(const Subject& s) {
  print_figure(s.name + ": bytes of the 50 keys", static_cast<double>(s.session_bytes), 0, "bytes", "");
  print_figure(s.name + ": at 9600 baud", static_cast<double>(s.session_bytes) * 10.0 / kSlowLinkBaud, 2, "s", "");
}

}  // namespace

int main(int argc, char** argv) {
  const int trials = trials_from(argc, argv);
  ScratchFolder folder, reference_folder, echo_folder;
  if (!prepare_sample(folder)) return 1;
  std::optional<Subject> telvanto = start_telvanto(folder);
  if (!telvanto) return 1;
  std::optional<Subject> abook = prepare_sample(reference_folder) ? start_abook(reference_folder) : std::nullopt;
  Subject echo = start_echo(echo_folder);
  std::vector<Subject*> subjects = {&*telvanto, &echo};
  if (abook) subjects.push_back(&*abook);
  for (Subject* s : subjects) to_middle(*s);

  std::mt19937 order(20);
  std::vector<std::size_t> plan;
  for (int t = 0; t < trials; ++t)
    for (std::size_t k = 0; k < kMeasured.size(); ++k) plan.push_back(k);
  std::shuffle(plan.begin(), plan.end(), order);
  for (const std::size_t measured : plan) {
    std::shuffle(subjects.begin(), subjects.end(), order);
    for (Subject* s : subjects) run_trial(*s, measured);
  }
  std::shuffle(subjects.begin(), subjects.end(), order);
  for (Subject* s : subjects) run_session(*s);

  for (Subject* s : subjects) start_editing(*s);
  for (int t = 0; t < trials; ++t) {
    std::shuffle(subjects.begin(), subjects.end(), order);
    for (Subject* s : subjects) {
      s->answers[kEditorCharacter].add(time_key(*s->program, "x", s->pauses, s->stray));
      if (s->has_state) send_quietly(*s->program, "\x7f");
    }
  }
  for (Subject* s : subjects) stop_editing(*s);
  const QuitResult quit = telvanto->program->quit();
  if (abook) abook->program->quit(kReferenceQuit, "");
  echo.program->quit("q", "");

  std::printf(
      "telvanto, abook and a raw-mode echo in 80x25 pseudo-terminals (xterm-256color), the 40 sample "
      "entries; %d trials of each key, the programs in random order each time; latencies from the write "
      "of the key to the read of the answer's first and last byte\n",
      trials);
  const Subject* reference = abook ? &*abook : nullptr;
  for (std::size_t k = 0; k < kMeasured.size(); ++k)
    print_comparison(kMeasured[k].name, k, *telvanto, reference, echo, "<= 1.00");
  print_comparison(
      "a character typed after the text in a line editor (telvanto: F2's editor; abook: its name "
      "prompt of 'a')",
      kEditorCharacter, *telvanto, reference, echo, "<= 1.00");
  std::printf(
      "-- a session of 50 keys (Down, Down that scrolls, PgDn, Up, End, Home, a letter jump, F1 and Esc; "
      "abook: its search for the letter, ? and a key for the help)\n");
  print_session(*telvanto);
  if (abook) {
    print_session(*abook);
    if (abook->session_bytes > 0)
      print_figure("telvanto / abook, session bytes",
                   static_cast<double>(telvanto->session_bytes) / static_cast<double>(abook->session_bytes), 2, "",
                   "<= 1.00");
  } else {
    print_note("abook is not installed: no comparison");
  }
  for (const Subject* s : {static_cast<const Subject*>(&*telvanto), reference})
    if (s != nullptr && s->stray > 0)
      print_figure(s->name + ": output between answers", static_cast<double>(s->stray), 0, "bytes", "0 bytes");
  if (const std::string problem = quit_problem(quit); !problem.empty()) print_note("note: telvanto: " + problem);
  return 0;
}
