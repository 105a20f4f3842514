#include "dialer/redialing_dial.h"

#include <array>
#include <cstdint>

#include "dialer/notice.h"
#include "modem/com_port.h"
#include "modem/lines/line.h"
#include "modem/lines/line_hayes.h"
#include "modem/modem_answer.h"
#include "modem/modem_problem.h"
#include "platform/pc/clock.h"
#include "platform/pc/key_services.h"
#include "platform/pc/pump.h"
#include "tui/input.h"
#include "tui/menus.h"

namespace {

constexpr int kBoxRow = 10;
constexpr int kBoxColumn = 23;

// The state of the waits, which the input layer's pass functions cannot carry.
std::string (*answer_source)() = nullptr;
int dialed_port = 0;
bool modem_gone = false;
bool connected = false;
bool last_try = false;
std::string try_again_answer;
std::uint32_t countdown_end_ms = 0;
int seconds_shown = -1;

// The dialing box with its three body lines and prompt; the first line names the entry.
class DialBox {
 public:
  explicit DialBox(std::string_view first_line) : first_(first_line.empty() ? " " : first_line) {}
  void show(std::string second, std::string third, std::string prompt) {
    close();
    second_ = std::move(second);
    third_ = std::move(third);
    prompt_ = std::move(prompt);
    const char* const lines[] = {dialing_box[0], first_.c_str(),  second_.c_str(),
                                 third_.c_str(), prompt_.c_str(), nullptr};
    region_ = message_box(kBoxRow, kBoxColumn, lines);
  }
  void close() {
    if (region_) close_box(std::move(region_));
    region_ = RegionHandle{};
  }
  ~DialBox() { close(); }
  DialBox(const DialBox&) = delete;
  DialBox& operator=(const DialBox&) = delete;

 private:
  std::string first_, second_, third_, prompt_;
  RegionHandle region_{};
};

std::string of_tries(int attempt, int tries) { return std::to_string(attempt) + " of " + std::to_string(tries); }

// The lines of the box for a line whose answers do not come back (the desktop's tel: handler).
constexpr std::array<const char*, 3> kHandedOver = {"The call was handed over", "to the desktop's tel: handler",
                                                    "< Any key closes this >"};

void show_ringing(DialBox& box, int attempt, int tries) {
  if (!line_answers_come_back()) {
    box.show(kHandedOver[0], kHandedOver[1], kHandedOver[2]);
    return;
  }
  const std::string prompt = attempt == 1 ? dialing_box[4] : "< Wait for Ring.... " + of_tries(attempt, tries) + " >";
  box.show(dialing_box[2], dialing_box[3], prompt);
}

void show_countdown(DialBox& box, int seconds, int next_attempt, int tries) {
  box.show(try_again_answer + ": next try in " + std::to_string(seconds) + " s", "Any key stops redialing",
           "< Next try: " + of_tries(next_attempt, tries) + " >");
}

// The device went away (a USB modem unplugged, its cable pulled): the port closed itself.
bool port_gone() {
  if (!line_is_open(dialed_port)) modem_gone = true;
  return modem_gone;
}

// Said in a box of its own once the dialing box has gone; there is no line left to hang up.
void tell_modem_gone() {
  const bool hayes = &line_of_port(dialed_port) == &hayes_line;
  show_notice(hayes ? "< Modem Gone >" : "< Line Gone >",
              {line_problem(dialed_port).device, "which went away during the call.",
               hayes ? "Plug the modem in again: the next dial finds it." : "The next dial tries the line again."});
}

// While it rings: the answer that means try again ends the wait; after CONNECT, and on the
// last try, none does.
bool watch_answers() {
  if (port_gone()) return true;
  const std::string answer = answer_source();
  if (answer.empty()) return false;
  if (modem_answer_words(answer).starts_with("CONNECT")) {
    connected = true;
    note_call_online(true);
  }
  if (connected || last_try || !answer_means_try_again(answer)) return false;
  try_again_answer = answer;
  return true;
}

DialBox* countdown_box = nullptr;
int countdown_next_attempt = 0;
int countdown_tries = 0;

bool count_down() {
  if (port_gone()) return true;
  const std::uint32_t now = clock_millis();
  if (now >= countdown_end_ms) return true;
  const int seconds = static_cast<int>((countdown_end_ms - now + 999) / 1000);
  if (seconds != seconds_shown) {
    seconds_shown = seconds;
    show_countdown(*countdown_box, seconds, countdown_next_attempt, countdown_tries);
  }
  // The next change of the count (the last one is the dial itself).
  clock_wake_at(countdown_end_ms - static_cast<std::uint32_t>(seconds - 1) * 1000);
  return false;
}

// True when the delay ran out, false when a key or button stopped it.
bool wait_for_next_try(DialBox& box, int delay_seconds, int next_attempt, int tries) {
  countdown_box = &box;
  countdown_next_attempt = next_attempt;
  countdown_tries = tries;
  countdown_end_ms = clock_millis() + static_cast<std::uint32_t>(delay_seconds) * 1000;
  seconds_shown = -1;
  const bool ran_out = wait_input_until(count_down) == 0;
  countdown_box = nullptr;
  return ran_out && !modem_gone;
}

// The box goes to the screen now; what was typed or clicked before the user could see it
// (the second Enter of a double press) is dropped, so only a key made while it is shown
// hangs up.
void drop_input_made_before_the_box() {
  pump_flush_frame();
  keyboard_flush();
}

}  // namespace

void dial_redialing(const ModemSettings& settings, std::string_view digits, std::string_view first_line,
                    const RedialSettings& redial, const DialAnswers& answers) {
  answer_source = answers.take_answer;
  dialed_port = settings.com_port;
  modem_gone = false;
  const std::string number(digits);
  DialBox box(first_line);
  line_hang_up_at_ending(answers.online);
  for (int attempt = 1; !modem_gone; ++attempt) {
    show_ringing(box, attempt, redial.tries);
    if (attempt == 1) drop_input_made_before_the_box();
    connected = false;
    last_try = attempt >= redial.tries;
    try_again_answer.clear();
    answers.before_dial();
    line_dial(settings, number);
    wait_input_until(watch_answers);
    if (modem_gone) break;
    line_hang_up(answers.online());
    if (try_again_answer.empty()) break;  // a key or button: the call ends as any call does
    if (!wait_for_next_try(box, redial.delay_seconds, attempt + 1, redial.tries)) break;
  }
  line_hang_up_at_ending(nullptr);
  if (!modem_gone) return;
  box.close();
  tell_modem_gone();
}
