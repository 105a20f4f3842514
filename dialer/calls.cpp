#include "dialer/calls.h"

#include "contacts/home_region.h"
#include "contacts/phone_numbers.h"
#include "dialer/dialer_settings.h"
#include "dialer/notice.h"
#include "dialer/number_choice.h"
#include "dialer/redialing_dial.h"
#include "dialer/shown_name.h"
#include "dialer/time_log_box.h"
#include "dialer/title_bar.h"
#include "directory/directory_file.h"
#include "directory/line_name_and_digits.h"
#include "modem/lines/line.h"
#include "modem/lines/line_hayes.h"
#include "modem/redial.h"
#include "platform/files/user_places.h"
#include "platform/pc/clock.h"
#include "platform/text/cp437.h"
#include "tui/input.h"
#include "tui/screen.h"

namespace {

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
  std::string answer = line_take_answer();
  if (!answer.empty()) show_on_title_bar(answer);
  return answer;
}

// Answers that came before this dial command (the init string's "OK", the last try's
// hang-up) are not its; a Hayes modem's init answers are waited for, and when none came at
// all the title bar says so (the dial goes out all the same).
void forget_earlier_answers() {
  line_forget_answers();
  if (hayes_line_take_init_unanswered()) show_on_title_bar("Init not answered");
}

// Answers that came up to the moment of the hang-up count.
bool modem_online() {
  show_latest_answer();
  return line_online();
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
    else if (const char32_t hidden = hidden_character(entry, static_cast<int>(cell)); hidden != 0)
      utf8_append(out, hidden);
    else utf8_append(out, cp437_to_unicode(static_cast<std::uint8_t>(c)));
  }
  return out;
}

namespace {

// The port is open, or opens now: a modem plugged in or let go after start-up gets its init
// string first. When it cannot be opened a box says why, and nothing is dialed.
bool modem_at_hand() {
  const int port = dialer_config().com_port;
  if (line_is_open(port)) return true;
  start_modem();
  if (line_is_open(port)) return true;
  const ModemProblem problem = line_problem(port);
  show_notice(&line_of_port(port) == &hayes_line ? "< No Modem >" : "< No Line >",
              {problem.device, problem.reason, problem.remedy});
  return false;
}

// The number in E.164 form for a line that takes it ("+16175550100"), where the home region
// is known: the tel: form without its visual separators and without the extension.
std::string international_form(const NumberToDial& number) {
  if (!number.by_region || &line_of_port(dialer_config().com_port) == &hayes_line) return {};
  const std::string uri = tel_uri_of(number.digits.substr(0, number.digits.find(',')), home_region());
  constexpr std::string_view kScheme = "tel:";
  if (!uri.starts_with(kScheme)) return {};
  std::string e164;
  for (const char c : std::string_view(uri).substr(kScheme.size())) {
    if (c == ';') break;
    if (c == '+' || is_digit(c)) e164 += c;
  }
  return e164;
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

void start_modem() { line_open(dialer_modem_settings()); }

void stop_modem() { line_close(); }

void dial_directory_line(std::string_view line) {
  if (!modem_at_hand()) return;
  const std::optional<NumberToDial> number = number_to_dial(line);
  if (!number) return;
  const NothingServedBehindWaits dial_reads_the_modem;
  line_set_international(international_form(*number));
  dial_redialing(dialer_modem_settings(), number->digits,
                 dialing_box_line(line, number->by_region ? number->digits : ""), redial_settings_from_environment(),
                 DialAnswers{show_latest_answer, forget_earlier_answers, modem_online});
  show_on_title_bar("");
  last_dialed_line = line;
  last_dialed = number->digits;
}

void modem_byte_between_dials(char byte) { hayes_line_byte_between_dials(byte); }

// The log gets what was dialed on the line; a line not dialed just now, what its dial
// would send (the user picks from the menu where it holds several numbers).
void time_call_on(const DirectoryLine* entry) {
  const std::string_view line =
      entry == nullptr ? std::string_view{} : std::string_view(entry->text.data(), kLineWidth);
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
