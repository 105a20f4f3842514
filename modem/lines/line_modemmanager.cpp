/*
 * Places and follows voice calls through ModemManager on the system bus, with sd-bus functions
 * reached through a table that open fetches. open connects, picks a modem with voice, subscribes
 * to signals and gives the bus descriptor to the input watch. Signals and the reply to Start are
 * handled from within drain, and the handlers leave their results in latest_answer, placed_active
 * and callers for the dialer to take. The other requests block until their reply, and signals that
 * come meanwhile are queued, which is why open, dial and end_placed_call drain at their end.
 */
#include "modem/lines/line_modemmanager.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "modem/lines/line_number.h"
#include "modem/lines/modemmanager_calls.h"
#include "modem/lines/sd_bus_library.h"
#include "platform/host/input_watch.h"

namespace {

constexpr const char* kService = "org.freedesktop.ModemManager1";
constexpr const char* kRoot = "/org/freedesktop/ModemManager1";
constexpr const char* kModemInterface = "org.freedesktop.ModemManager1.Modem";
constexpr const char* kVoiceInterface = "org.freedesktop.ModemManager1.Modem.Voice";
constexpr const char* kCallInterface = "org.freedesktop.ModemManager1.Call";
constexpr std::string_view kModemPathPrefix = "/org/freedesktop/ModemManager1/Modem/";
constexpr const char* kUnauthorized = "org.freedesktop.ModemManager1.Error.Core.Unauthorized";

// MMModemState values that matter here.
constexpr int kStateLocked = 2;
constexpr int kStateDisabled = 3;
constexpr int kStateEnabled = 6;
constexpr int kDirectionIncoming = 1;

struct ModemObject {
  std::string path;
  bool has_voice = false;
  std::string equipment_id;
  int state = 0;
};

const SdBusLibrary* bus_library = nullptr;
sd_bus* bus = nullptr;
sd_bus_slot* call_added_slot = nullptr;
sd_bus_slot* state_slot = nullptr;
int open_port = -1;
std::string modem_path;
ModemProblem last_problem;

// Object path of the call dial created, kept after the call has ended so that end_placed_call can
// still delete it; empty when there is none.
std::string placed_call;
bool placed_active = false;
std::string latest_answer;
// Why Start failed ("BUSY" from the modem's answer to ATD): it names the end better than
// the state change that follows it.
std::string start_refusal;

std::string incoming_call;
LineCallerMailbox callers;

// An sd_bus_error that frees itself.
struct BusError {
  sd_bus_error error = SD_BUS_ERROR_NULL;
  ~BusError() {
    if (bus_library != nullptr) bus_library->error_free(&error);
  }
  std::string name() const { return error.name != nullptr ? error.name : ""; }
  std::string message() const { return error.message != nullptr ? error.message : ""; }
};

// A reply message that is unreferenced at the end.
struct Reply {
  // Filled in by the library's calls. A string read from the message points into it, so it must be
  // copied before this goes out of scope.
  sd_bus_message* message = nullptr;
  ~Reply() {
    if (message != nullptr) bus_library->message_unref(message);
  }
};

// The descriptor is asked for while the bus still exists, so the watch goes first and the bus
// last. A ringing caller is reported as ended, since its StateChanged can no longer arrive.
// Without a bus this does nothing, so fail and open can call it at any point.
void drop_bus() {
  if (bus == nullptr) return;
  input_watch_remove(bus_library->get_fd(bus));
  bus_library->slot_unref(call_added_slot);
  bus_library->slot_unref(state_slot);
  call_added_slot = state_slot = nullptr;
  bus_library->flush_close_unref(bus);
  bus = nullptr;
  placed_call.clear();
  placed_active = false;
  if (!incoming_call.empty()) callers.end();
  incoming_call.clear();
}

// Every message the bus holds is dispatched (a blocking call may have queued signals
// without the descriptor staying readable); a broken connection is dropped.
void drain() {
  while (bus != nullptr) {
    // Above 0 means something was handled and more may wait, 0 that nothing is left for now, below
    // 0 that the connection failed.
    const int handled = bus_library->process(bus, nullptr);
    if (handled < 0) drop_bus();
    if (handled <= 0) return;
  }
}

void serve(int) { drain(); }

std::string digits_of(std::string_view number) {
  std::string digits;
  for (const char c : number)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

// A property of type `s` or `i`, read with a blocking call; "" or 0 when it cannot be.
std::string text_property(const std::string& path, const char* interface, const char* name) {
  BusError error;
  Reply reply;
  if (bus_library->get_property(bus, kService, path.c_str(), interface, name, &error.error, &reply.message, "s") < 0)
    return {};
  const char* value = nullptr;
  if (bus_library->message_read(reply.message, "s", &value) < 0 || value == nullptr) return {};
  // Copied into the returned string before reply is released, as value points into the message.
  return value;
}

int int_property(const std::string& path, const char* interface, const char* name) {
  BusError error;
  Reply reply;
  if (bus_library->get_property(bus, kService, path.c_str(), interface, name, &error.error, &reply.message, "i") < 0)
    return 0;
  int value = 0;
  return bus_library->message_read(reply.message, "i", &value) < 0 ? 0 : value;
}

// CallAdded also comes for the calls dial creates, so the direction is asked for first; one that
// cannot be read counts as 0 and the call is passed over. The signal carries just the path, so the
// number takes a second blocking request.
int on_call_added(sd_bus_message* message, void*, sd_bus_error*) {
  const char* path = nullptr;
  if (bus_library->message_read(message, "o", &path) < 0 || path == nullptr) return 0;
  if (int_property(path, kCallInterface, "Direction") != kDirectionIncoming) return 0;
  incoming_call = path;
  callers.ring(LineCaller{digits_of(text_property(path, kCallInterface, "Number")), {}});
  return 0;
}

void delete_call(const std::string& path) {
  BusError error;
  Reply reply;
  bus_library->call_method(bus, kService, modem_path.c_str(), kVoiceInterface, "DeleteCall", &error.error,
                           &reply.message, "o", path.c_str());
}

int on_state_changed(sd_bus_message* message, void*, sd_bus_error*) {
  const char* path = bus_library->message_get_path(message);
  int old_state = 0, new_state = 0;
  unsigned reason = 0;
  if (path == nullptr || bus_library->message_read(message, "iiu", &old_state, &new_state, &reason) < 0) return 0;
  const bool terminated = new_state == static_cast<int>(MmCallState::terminated);
  // The subscription covers every call object, so the path decides whose change this is; a call
  // that is neither the placed one nor the ringing one is ignored.
  if (path == placed_call) {
    // placed_active is passed as it was before this change and updated further down, so an ending
    // is worded knowing whether the call had been answered.
    std::string words = call_state_words(new_state, static_cast<int>(reason), placed_active);
    if (terminated && !start_refusal.empty()) words = start_refusal;
    // A state without words leaves an earlier answer waiting.
    if (!words.empty()) latest_answer = std::move(words);
    if (new_state == static_cast<int>(MmCallState::active)) placed_active = true;
    if (terminated) placed_active = false;
  } else if (path == incoming_call && terminated) {
    incoming_call.clear();
    callers.end();
  }
  return 0;
}

// ModemManager's modems from its object manager: which have voice, their equipment
// identifiers and states.
std::vector<ModemObject> read_modems(sd_bus_message* reply) {
  const SdBusLibrary& b = *bus_library;
  std::vector<ModemObject> modems;
  // The reply nests three dictionaries: object path to interfaces, interface name to properties,
  // property name to a variant. A container that was entered has to be read to its end and left
  // again, or the cursor is in the wrong place for the next entry. Entering gives 0 at the end of
  // an array, which ends the loops.
  if (b.message_enter_container(reply, 'a', "{oa{sa{sv}}}") <= 0) return modems;
  while (b.message_enter_container(reply, 'e', "oa{sa{sv}}") > 0) {
    ModemObject modem;
    const char* path = nullptr;
    b.message_read(reply, "o", &path);
    modem.path = path != nullptr ? path : "";
    b.message_enter_container(reply, 'a', "{sa{sv}}");
    while (b.message_enter_container(reply, 'e', "sa{sv}") > 0) {
      const char* interface = nullptr;
      b.message_read(reply, "s", &interface);
      const std::string_view name = interface != nullptr ? interface : "";
      if (name == kVoiceInterface) modem.has_voice = true;
      if (name != kModemInterface) {
        b.message_skip(reply, "a{sv}");
      } else {
        b.message_enter_container(reply, 'a', "{sv}");
        while (b.message_enter_container(reply, 'e', "sv") > 0) {
          const char* key = nullptr;
          b.message_read(reply, "s", &key);
          const std::string_view property = key != nullptr ? key : "";
          const char* text = nullptr;
          // One variant is passed per entry: an identifier or a state is read, and the rest is
          // skipped. The key State with the int 8 sets modem.state to 8 and needs no skip.
          if (property == "EquipmentIdentifier" && b.message_read(reply, "v", "s", &text) > 0 && text != nullptr)
            modem.equipment_id = text;
          else if (property != "State" || b.message_read(reply, "v", "i", &modem.state) <= 0)
            b.message_skip(reply, "v");
          b.message_exit_container(reply);
        }
        b.message_exit_container(reply);
      }
      b.message_exit_container(reply);
    }
    b.message_exit_container(reply);
    b.message_exit_container(reply);
    // Keeping to this prefix also lets chosen_modem cut it off with substr without checking the
    // length, which would throw on a shorter path.
    if (modem.path.starts_with(kModemPathPrefix)) modems.push_back(std::move(modem));
  }
  b.message_exit_container(reply);
  return modems;
}

// Gives the first modem with voice that fits: with an empty target any does, otherwise the
// equipment identifier or the end of the path must be equal, so target "0" fits
// /org/freedesktop/ModemManager1/Modem/0. The pointer is into the vector and lasts no longer than
// it.
const ModemObject* chosen_modem(const std::vector<ModemObject>& modems, std::string_view target) {
  for (const ModemObject& modem : modems) {
    if (!modem.has_voice) continue;
    if (target.empty() || modem.equipment_id == target) return &modem;
    if (std::string_view(modem.path).substr(kModemPathPrefix.size()) == target) return &modem;
  }
  return nullptr;
}

ModemProblem bus_problem(const BusError& error) {
  const std::string name = error.name();
  if (name == "org.freedesktop.DBus.Error.ServiceUnknown" || name == "org.freedesktop.DBus.Error.NameHasNoOwner")
    return {"", "but ModemManager is not running on the system bus.", "Start it: systemctl start ModemManager."};
  if (name == kUnauthorized || name == "org.freedesktop.DBus.Error.AccessDenied")
    return {"", "which polkit does not let you use (" + error.message() + ").",
            "Allow ModemManager's Device.Control and Voice to you: see man telvanto, Lines."};
  return {"", "which ModemManager does not answer (" + error.message() + ").", "Check it with mmcli -L."};
}

// Returns false so that open and modem_ready can end with it. The reason is kept for problem(),
// and the bus is dropped so that is_open does not report a half-opened line.
bool fail(ModemProblem problem) {
  last_problem = std::move(problem);
  drop_bus();
  return false;
}

// The modem is made ready for calls: a disabled one is enabled (as a desktop's network
// applet would), a locked one needs its PIN first.
bool modem_ready(const ModemObject& modem) {
  if (modem.state == kStateLocked)
    return fail({"", "whose modem's SIM is locked.", "Unlock it: mmcli -i any --pin=PIN."});
  // State 3 alone leads to the Enable request; other values, such as 0 when the state was not
  // read, go on as they are.
  if (modem.state >= kStateEnabled || modem.state != kStateDisabled) return true;
  BusError error;
  Reply reply;
  if (bus_library->call_method(bus, kService, modem.path.c_str(), kModemInterface, "Enable", &error.error,
                               &reply.message, "b", 1) < 0)
    return fail(bus_problem(error));
  return true;
}

bool open(const ModemSettings& settings, std::string_view target) {
  drop_bus();
  open_port = settings.com_port;
  bus_library = sd_bus_library();
  if (bus_library == nullptr)
    return fail({"", "but libsystemd.so.0, which reaches the bus, cannot be loaded.", "Install libsystemd0."});
  if (const int result = bus_library->open_system(&bus); result < 0) {
    // Keeps drop_bus, which fail calls, from touching a bus that was not opened.
    bus = nullptr;
    return fail({"", std::string("but the system bus cannot be reached (") + std::strerror(-result) + ").",
                 "Start D-Bus, or set DBUS_SYSTEM_BUS_ADDRESS to it."});
  }
  BusError error;
  Reply reply;
  if (bus_library->call_method(bus, kService, kRoot, "org.freedesktop.DBus.ObjectManager", "GetManagedObjects",
                               &error.error, &reply.message, "") < 0)
    return fail(bus_problem(error));
  const std::vector<ModemObject> modems = read_modems(reply.message);
  const ModemObject* modem = chosen_modem(modems, target);
  if (modem == nullptr)
    return fail({"",
                 target.empty() ? "but ModemManager has no modem with voice."
                                : "but ModemManager has no modem " + std::string(target) + " with voice.",
                 "Plug in a modem that makes calls (mmcli -L lists them)."});
  // Copied, since the list of modems ends with this function while later requests need the path.
  modem_path = modem->path;
  if (!modem_ready(*modem)) return false;
  // CallAdded is taken from the chosen modem alone. StateChanged is matched without a path,
  // because a call's path is not known until the call exists.
  if (bus_library->match_signal(bus, &call_added_slot, kService, modem_path.c_str(), kVoiceInterface, "CallAdded",
                                on_call_added, nullptr) < 0 ||
      bus_library->match_signal(bus, &state_slot, kService, nullptr, kCallInterface, "StateChanged", on_state_changed,
                                nullptr) < 0 ||
      !input_watch_add(bus_library->get_fd(bus), serve))
    return fail({"", "but its calls cannot be followed on the bus.", "Check it with mmcli -L."});
  drain();
  return true;
}

bool is_open(int port) { return bus != nullptr && port == open_port; }

void end_placed_call() {
  if (placed_call.empty() || bus == nullptr) return;
  BusError error;
  Reply reply;
  // Hangup is for a call that may still be going on; a word such as BUSY waiting in latest_answer
  // means it has ended. Once that word has been taken, latest_answer is empty and Hangup is sent
  // as well, its error ignored. The object is deleted either way.
  if (placed_active || latest_answer.empty() || latest_answer == "RINGING")
    bus_library->call_method(bus, kService, placed_call.c_str(), kCallInterface, "Hangup", &error.error, &reply.message,
                             "");
  delete_call(placed_call);
  // Cleared before the drain, so queued signals of this call no longer match and cannot set an
  // answer.
  placed_call.clear();
  placed_active = false;
  drain();
}

void close() {
  // Has to come before drop_bus, which closes the bus and forgets the call's path.
  end_placed_call();
  drop_bus();
}

std::string error_words(const BusError& error) {
  constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kErrors = {{
      {"org.freedesktop.ModemManager1.Error.Connection.Busy", "BUSY"},
      {"org.freedesktop.ModemManager1.Error.Connection.NoAnswer", "NO ANSWER"},
      {"org.freedesktop.ModemManager1.Error.Connection.NoCarrier", "NO CARRIER"},
      {"org.freedesktop.ModemManager1.Error.Connection.NoDialtone", "NO DIALTONE"},
      {kUnauthorized, "NOT AUTHORIZED"},
  }};
  const std::string name = error.name();
  for (const auto& [error_name, words] : kErrors)
    if (name == error_name) return std::string(words);
  return "ERROR";
}

int on_started(sd_bus_message* reply, void*, sd_bus_error*) {
  const sd_bus_error* error = bus_library->message_get_error(reply);
  if (error == nullptr) return 0;
  BusError copy;
  // The strings belong to reply; they are lent to copy for error_words and taken away again before
  // its destructor runs.
  copy.error.name = error->name;
  copy.error.message = error->message;
  start_refusal = error_words(copy);
  copy.error = SD_BUS_ERROR_NULL;  // not ours to free
  latest_answer = start_refusal;
  return 0;
}

void dial(const ModemSettings& settings, std::string_view digits, std::string_view) {
  // Comes before the clearing: it reads latest_answer to decide on the hang-up, and its drain may
  // set it again.
  end_placed_call();
  latest_answer.clear();
  start_refusal.clear();
  if (bus == nullptr) {
    latest_answer = "NO CARRIER";
    return;
  }
  const std::string number = number_to_call(settings.dial_prefix, digits);
  BusError error;
  Reply reply;
  const char* path = nullptr;
  // The arguments after the signature describe a dictionary with one entry, "number", holding a
  // string. If the request works but the path cannot be read, error has no name and the answer is
  // ERROR.
  if (bus_library->call_method(bus, kService, modem_path.c_str(), kVoiceInterface, "CreateCall", &error.error,
                               &reply.message, "a{sv}", 1, "number", "s", number.c_str()) < 0 ||
      bus_library->message_read(reply.message, "o", &path) < 0 || path == nullptr) {
    latest_answer = error_words(error);
    drain();
    return;
  }
  // Set before Start, so that the first StateChanged already finds its call.
  placed_call = path;
  // Started without waiting: ModemManager answers once the modem has taken the ATD.
  bus_library->call_method_async(bus, nullptr, kService, placed_call.c_str(), kCallInterface, "Start", on_started,
                                 nullptr, "");
  drain();
}

void end_call(bool) { end_placed_call(); }

std::string take_answer() {
  drain();
  return std::exchange(latest_answer, std::string{});
}

void forget_answers() {
  // Drains first, or a signal still queued would later pass for the next dial's answer.
  drain();
  latest_answer.clear();
}

bool online() { return placed_active; }

LineCallerNews take_caller(LineCaller& caller) { return callers.take(caller); }

ModemProblem problem() { return last_problem; }

}  // namespace

const LineKind modemmanager_line = {.name = "ModemManager",
                                    .open = open,
                                    .is_open = is_open,
                                    .close = close,
                                    .dial = dial,
                                    .hang_up = end_call,
                                    .take_answer = take_answer,
                                    .forget_answers = forget_answers,
                                    .online = online,
                                    .take_caller = take_caller,
                                    .problem = problem,
                                    .answers_come_back = true};
