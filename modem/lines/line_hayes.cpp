#include "modem/lines/line_hayes.h"

#include <cstdint>

#include "modem/com_port.h"
#include "modem/modem_answer.h"
#include "platform/pc/clock.h"
#include "platform/serial/serial_device.h"

namespace {

AnswerReader answers;
int open_port = 0;
// The init string's answers come within this long of it (a reset, ATZ, takes the longest);
// after it none is owed any more, so the dial's first answer is the dial's.
constexpr std::uint32_t kInitAnswerMs = 2000;
std::uint32_t init_sent_ms = 0;
int init_commands = 0;
bool init_unanswered = false;

// The modem answers each command of the init string: until it has, an answer is not a dial's.
bool open(const ModemSettings& settings, std::string_view device) {
  serial_device_name_path(settings.com_port, std::string(device));
  open_port = settings.com_port;
  modem_init(settings);
  init_commands = modem_commands_in(settings.init_string);
  init_sent_ms = clock_millis_stamp();  // the start must not sleep: it is no busy wait
  answers = AnswerReader{.partial = {}, .owed = init_commands, .online = false};
  return com_is_open(settings.com_port);
}

bool is_open(int port) { return com_is_open(port); }
void close() { com_close(open_port); }

void dial(const ModemSettings& settings, std::string_view digits, std::string_view) {
  send_dial_command(settings, std::string(digits).c_str());
}

std::string take_answer() { return take_modem_answer(answers); }

// A dial soon after the init string waits for its answers (the dialing box is up meanwhile),
// and notes when none came at all.
void wait_for_init_answers() {
  take_modem_answer(answers);
  while (answers.owed > 0 && clock_millis() - init_sent_ms < kInitAnswerMs) {
    clock_sleep_ms(10);
    take_modem_answer(answers);
  }
  init_unanswered = answers.owed == init_commands && init_commands > 0;
  answers.owed = 0;
  init_commands = 0;
}

// Answers that came before this dial command (the init string's "OK", the last try's
// hang-up) are not its; the init string's are waited for.
void forget_answers() {
  wait_for_init_answers();
  take_modem_answer(answers);
  answers.partial.clear();
  answers.online = false;
}

bool online() { return answers.online; }

// Its callers come as RING and caller ID lines among the bytes (the dialer's watch reads them).
LineCallerNews take_caller(LineCaller&) { return LineCallerNews::none; }

ModemProblem problem() { return modem_problem(open_port); }

}  // namespace

const LineKind hayes_line = {.name = "Hayes modem",
                             .open = open,
                             .is_open = is_open,
                             .close = close,
                             .dial = dial,
                             .hang_up = hang_up,
                             .take_answer = take_answer,
                             .forget_answers = forget_answers,
                             .online = online,
                             .take_caller = take_caller,
                             .problem = problem,
                             .answers_come_back = true};

void hayes_line_byte_between_dials(char byte) { read_answer_byte(answers, byte); }

bool hayes_line_take_init_unanswered() {
  const bool unanswered = init_unanswered;
  init_unanswered = false;
  return unanswered;
}
