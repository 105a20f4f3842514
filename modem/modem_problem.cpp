/*
 * Turns the recorded result of a port's last open into text pieces that read on as one message:
 * device, reason, remedy. modem_problem picks the reason and remedy by that result and adds the
 * device part at the end. Only a busy port needs more work: busy_problem asks for the holders of
 * the device and words its answer by what it finds.
 */
#include "modem/modem_problem.h"

#include <string_view>

#include "platform/serial/serial_device.h"

namespace {

constexpr std::string_view kModemManager = "ModemManager";

std::string holders_text(const std::vector<SerialHolder>& holders) {
  std::string text;
  for (const SerialHolder& holder : holders) {
    if (!text.empty()) text += ", ";
    // A holder without a name is still told apart by its number: an empty name with pid 812 gives
    // "a program (process 812)".
    text += (holder.name.empty() ? std::string("a program") : holder.name) + " (process " + std::to_string(holder.pid) +
            ")";
  }
  return text;
}

bool held_by_modem_manager(const std::vector<SerialHolder>& holders) {
  for (const SerialHolder& holder : holders)
    if (holder.name == kModemManager) return true;
  return false;
}

ModemProblem busy_problem(int port, const std::string& variable) {
  const std::vector<SerialHolder> holders = serial_device_holders(port);
  if (held_by_modem_manager(holders))
    return {"", "which ModemManager holds (" + holders_text(holders) + ").",
            "Keep ModemManager off it: ID_MM_DEVICE_IGNORE in a udev rule."};
  // An empty list has to be caught here, or the sentence below would read "which is in use by .".
  if (holders.empty())
    return {"", "which another program is using.", "End that program, or set " + variable + " to another device."};
  return {"", "which is in use by " + holders_text(holders) + ".",
          "End that program, or set " + variable + " to another device."};
}

}  // namespace

ModemProblem modem_problem(int port) {
  // Ports count from 0 but names from 1: port 0 gives COM1 and TELVANTO_COM1.
  const std::string name = "COM" + std::to_string(port + 1);
  const std::string variable = "TELVANTO_" + name;
  ModemProblem problem;
  switch (serial_device_last_open(port)) {
    case SerialOpen::busy: problem = busy_problem(port, variable); break;
    case SerialOpen::permission:
      problem = {"", "which you may not open.", "Join the dialout group (then log in again)."};
      break;
    case SerialOpen::not_a_terminal:
      problem = {"", "which is no serial device.", "Set " + variable + " to the modem's device."};
      break;
    case SerialOpen::console:
      problem = {"", "which is the system console.", "Set " + variable + " to the modem's device."};
      break;
    case SerialOpen::own_terminal:
      problem = {"", "which is the terminal this program runs in.", "Set " + variable + " to the modem's device."};
      break;
    case SerialOpen::session_terminal:
      problem = {"", "where a login session runs.", "Set " + variable + " to the modem's device."};
      break;
    case SerialOpen::opened:
    case SerialOpen::missing:
      problem = {"", "which is not there.", "Plug the modem in, or set " + variable + " to its device."};
      break;
  }
  // Set after the switch, because each case assigns the whole struct with an empty device.
  problem.device = name + " is " + serial_device_path(port) + ",";
  return problem;
}
