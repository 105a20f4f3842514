#include "modem/lines/line.h"

#include "modem/lines/line_baresip.h"
#include "modem/lines/line_desktop.h"
#include "modem/lines/line_hayes.h"
#include "modem/lines/line_modemmanager.h"
#include "modem/lines/line_ports.h"
#include "platform/pc/exit.h"

namespace {

// The line opened last; before the first open, a Hayes modem on no port yet
// (what the modem driver's own callers get).
const LineKind* current = &hayes_line;
std::string international;

// Whether the call that is up was answered, for an ending of the program in the middle of it.
bool (*call_online)() = nullptr;

void hang_up_call_on_ending() { line_hang_up(call_online != nullptr && call_online()); }

const LineKind& kind_of(LineType type) {
  switch (type) {
    case LineType::serial: return hayes_line;
    case LineType::desktop: return desktop_line;
    case LineType::baresip: return baresip_line;
    case LineType::modemmanager: return modemmanager_line;
  }
  return hayes_line;
}

}  // namespace

const LineKind& line_of_port(int port) { return kind_of(port_name(port).type); }

bool line_open(const ModemSettings& settings) {
  const PortName name = port_name(settings.com_port);
  const LineKind& kind = kind_of(name.type);
  if (current != &kind) current->close();
  current = &kind;
  return kind.open(settings, name.target);
}

bool line_is_open(int port) { return current == &line_of_port(port) && current->is_open(port); }

void line_close() { current->close(); }

void line_dial(const ModemSettings& settings, std::string_view digits) {
  current->dial(settings, digits, international);
}

void line_hang_up(bool online) { current->hang_up(online); }
std::string line_take_answer() { return current->take_answer(); }
void line_forget_answers() { current->forget_answers(); }
bool line_online() { return current->online(); }
LineCallerNews line_take_caller(LineCaller& caller) { return current->take_caller(caller); }
bool line_answers_come_back() { return current->answers_come_back; }

ModemProblem line_problem(int port) {
  const LineKind& kind = line_of_port(port);
  ModemProblem problem = kind.problem();
  if (&kind != &hayes_line) problem.device = "COM" + std::to_string(port + 1) + " is " + port_name(port).text + ",";
  return problem;
}

void line_set_international(std::string number) { international = std::move(number); }

// The Hayes modem's own ending hang-up knows its guard times.
void line_hang_up_at_ending(bool (*online)()) {
  if (current == &hayes_line) {
    hang_up_at_ending(online);
    return;
  }
  call_online = online;
  platform_set_line_hang_up(online != nullptr ? hang_up_call_on_ending : nullptr);
}
