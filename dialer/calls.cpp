#include "dialer/calls.h"

#include "dialer/dialer_settings.h"
#include "dialer/shown_name.h"
#include "dialer/notice.h"
#include "dialer/number_choice.h"
#include "directory/directory_file.h"
#include "directory/line_name_and_digits.h"
#include "dialer/time_log_box.h"
#include "dialer/title_bar.h"
#include "modem/com_port.h"
#include "modem/modem_answer.h"
#include "modem/modem_problem.h"
#include "dialer/redialing_dial.h"
#include "modem/redial.h"
#include "platform/files/user_places.h"
#include "platform/pc/clock.h"
#include "platform/text/cp437.h"
#include "tui/input.h"
#include "tui/screen.h"

namespace {

AnswerReader answers;
// The init string's answers come within this long of it (a reset, ATZ, takes the longest);
// after it none is owed any more, so the dial's first answer is the dial's.
constexpr std::uint32_t kInitAnswerMs = 2000;
std::uint32_t init_sent_ms = 0;
int init_commands = 0;

// While a dial is up, the modem's lines are its answers: no caller is looked for in them.
class NothingServedBehindWaits {
 public:
  NothingServedBehindWaits() : before_(input_serve_behind_waits(nullptr)) {}
  ~NothingServedBehindWaits() { input_serve_behind_waits(before_); }
  NothingServedBehindWaits(const NothingServedBehindWaits&) = delete;
  NothingServedBehindWaits& operator=(const NothingServedBehindWaits&) = delete;

 private:
  ServedBehindWaits before_;
};

// The last dial: its line and what was dialed, so that timing the call logs that number.
std::string last_dialed_line;
std::string last_dialed;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string show_latest_answer() {
  std::string answer = take_modem_answer(answers);
  if (!answer.empty()) show_on_title_bar(answer);
  return answer;
}

// A dial soon after the init string waits for its answers (the dialing box is up meanwhile);
// when none came at all, the title bar says so, and the dial goes out all the same.
void wait_for_init_answers() {
  take_modem_answer(answers);
  while (answers.owed > 0 && clock_millis() - init_sent_ms < kInitAnswerMs) {
    clock_sleep_ms(10);
    take_modem_answer(answers);
  }
  if (answers.owed == init_commands && init_commands > 0) show_on_title_bar("Init not answered");
  answers.owed = 0;
  init_commands = 0;
}

// Answers that came before this dial command (the init string's "OK", the last try's
// hang-up) are not its; the init string's are waited for.
void forget_earlier_answers() {
  wait_for_init_answers();
  take_modem_answer(answers);
  answers.partial.clear();
  answers.online = false;
}

// Answers that came up to the moment of the hang-up count.
bool modem_online() {
  show_latest_answer();
  return answers.online;
}

}  // namespace

// The name as extract_name takes it (the first 39 columns without digits), as the log holds
// it: in a UTF-8 directory with the characters behind the placeholder cells.
std::string entry_name_in_log(const DirectoryLine& entry) {
  const bool utf8 = directory_file_is_utf8();
  std::string out;
  for (std::size_t cell = 0; cell < kNameColumns; ++cell) {
    const char c = entry.text[cell];
    if (c == '\0') break;
    if (is_digit(c)) continue;
    if (!utf8) out += c;
    else if (const char32_t hidden = hidden_character(entry, static_cast<int>(cell)); hidden != 0) utf8_append(out, hidden);
    else utf8_append(out, cp437_to_unicode(static_cast<std::uint8_t>(c)));
  }
  return out;
}

namespace {

// The port is open, or opens now: a modem plugged in or let go after start-up gets its init
// string first. When it cannot be opened a box says why, and nothing is dialed.
bool modem_at_hand() {
  const int port = dialer_config().com_port;
  if (com_is_open(port)) return true;
  start_modem();
  if (com_is_open(port)) return true;
  const ModemProblem problem = modem_problem(port);
  show_notice("< No Modem >", {problem.device, problem.reason, problem.remedy});
  return false;
}

// The dialing box's first line names the entry dialed, with the number worked out for the
// home region after it; the name is cut so that the box keeps its width.
std::string dialing_box_line(std::string_view line, std::string_view number) {
  constexpr std::size_t kBoxWidth = std::string_view(dialing_box[2]).size();
  constexpr std::string_view kGap = "  ";
  std::string name = shown_name(line);
  if (number.empty()) return name.substr(0, kBoxWidth);
  if (name.empty() || number.size() + kGap.size() >= kBoxWidth) return std::string(number);
  return name.substr(0, kBoxWidth - kGap.size() - number.size()) + std::string(kGap) + std::string(number);
}

}  // namespace

ModemSettings dialer_modem_settings() {
  const ConfigRecord& config = dialer_config();
  return ModemSettings{.com_port = config.com_port,
                       .baud_rate = config.baud_rate,
                       .dial_command = config_text(config.dial_command),
                       .dial_prefix = config_text(config.dial_prefix),
                       .init_string = config_text(config.init_string)};
}

// The modem answers each command of the init string: until it has, an answer is not a dial's.
void start_modem() {
  const ModemSettings settings = dialer_modem_settings();
  modem_init(settings);
  init_commands = modem_commands_in(settings.init_string);
  init_sent_ms = clock_millis();
  answers = AnswerReader{.partial = {}, .owed = init_commands, .online = false};
}

void stop_modem() { com_close(dialer_config().com_port); }

void dial_directory_line(std::string_view line) {
  if (!modem_at_hand()) return;
  const std::optional<NumberToDial> number = number_to_dial(line);
  if (!number) return;
  const NothingServedBehindWaits dial_reads_the_modem;
  dial_redialing(dialer_modem_settings(), number->digits, dialing_box_line(line, number->by_region ? number->digits : ""),
                 redial_settings_from_environment(),
                 DialAnswers{show_latest_answer, forget_earlier_answers, modem_online});
  show_on_title_bar("");
  last_dialed_line = line;
  last_dialed = number->digits;
}

void modem_byte_between_dials(char byte) { read_answer_byte(answers, byte); }

// The log gets what was dialed on the line; a line not dialed just now, what its dial
// would send (the user picks from the menu where it holds several numbers).
void time_call_on(const DirectoryLine* entry) {
  const std::string_view line = entry == nullptr ? std::string_view{} : std::string_view(entry->text.data(), kLineWidth);
  CallName name{};
  extract_name(line, name);
  std::string digits = last_dialed;
  if (line.empty() || line != last_dialed_line) {
    const std::optional<NumberToDial> number = number_to_dial(line);
    if (!number) return;
    digits = number->digits;
  }
  const std::string logged = entry == nullptr ? std::string{} : entry_name_in_log(*entry);
  if (call_log_written(name.data(), logged, digits.c_str()) == 0 || call_record_problem().empty()) return;
  show_notice("< Call Not Logged >", {"The record of this call did not fit in " + shown_path(call_log_path()) + ":",
                                      call_record_problem() + ". Nothing of it was written."});
}
