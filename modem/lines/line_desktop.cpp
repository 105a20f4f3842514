/*
 * Hands a number to the desktop by starting xdg-open with a tel: link, and follows no more than
 * how that program exits. open checks that the program is in PATH and that there is a desktop
 * session; dial starts it and records the outcome in handover; take_answer collects the exit
 * status first and then reports the outcome once. Nothing announces the exit, so dial,
 * take_answer, end_call and close each ask for it through reap_handler.
 */
#include "modem/lines/line_desktop.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

#include "modem/lines/line_number.h"

extern char** environ;

namespace {

// started waits to be reported and reported has been; failed covers both a spawn that did not work
// and a bad exit seen before the report.
enum class Handover { none, started, failed, reported };

bool opened = false;
int open_port = -1;
ModemProblem last_problem;
pid_t handler = -1;
Handover handover = Handover::none;

// Gives the first executable match in PATH's order, or an empty string. For "/opt/bin::/usr/bin"
// it tries /opt/bin/xdg-open, passes over the empty entry and tries /usr/bin/xdg-open.
std::string in_path(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path != nullptr ? path : "";
  while (!folders.empty()) {
    const std::size_t end = folders.find(':');
    const std::string_view folder = folders.substr(0, end);
    folders = end == std::string_view::npos ? std::string_view{} : folders.substr(end + 1);
    if (folder.empty()) continue;
    const std::string candidate = std::string(folder) + "/" + std::string(program);
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

bool has_desktop_session() {
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return true;
  return false;
}

// The handler's exit, once it has come; a handler still running is no failure.
void reap_handler() {
  if (handler < 0) return;
  int status = 0;
  // WNOHANG gives 0 while the handler still runs, so the dialer is not held up; the pid is then
  // kept for the next try.
  if (::waitpid(handler, &status, WNOHANG) != handler) return;
  handler = -1;
  // A bad exit or a death by signal counts until take_answer has reported the handover; after that
  // a late failure changes nothing.
  if ((!WIFEXITED(status) || WEXITSTATUS(status) != 0) && handover == Handover::started) handover = Handover::failed;
}

bool open(const ModemSettings& settings, std::string_view) {
  // Cleared first, so a failed check leaves the line closed even if it was open before.
  opened = false;
  open_port = settings.com_port;
  if (in_path(kTelHandlerProgram).empty()) {
    last_problem = {"", "which hands calls to xdg-open, and there is none.", "Install xdg-utils."};
    return false;
  }
  if (!has_desktop_session()) {
    last_problem = {"", "which needs a desktop: neither DISPLAY nor WAYLAND_DISPLAY is set.",
                    "Start telvanto from a terminal of the desktop."};
    return false;
  }
  opened = true;
  return true;
}

bool is_open(int port) { return opened && port == open_port; }

void close() {
  reap_handler();
  opened = false;
}

// xdg-open runs in a process group of its own, with nothing of the terminal: the handler
// must not write over the screen nor get the terminal's signals.
void dial(const ModemSettings& settings, std::string_view digits, std::string_view international) {
  reap_handler();
  const std::string link = tel_link(settings.dial_prefix, digits, international);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  for (const int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&files, fd, "/dev/null", O_RDWR, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  std::string program = kTelHandlerProgram;
  std::array<char*, 3> argv = {program.data(), const_cast<char*>(link.c_str()), nullptr};
  pid_t pid = -1;
  // The result is the error number itself, 0 for success; only then does pid name a child that
  // reap_handler can wait for.
  const int failed = posix_spawnp(&pid, program.c_str(), &files, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  handler = failed == 0 ? pid : -1;
  handover = failed == 0 ? Handover::started : Handover::failed;
}

void end_call(bool) { reap_handler(); }

std::string take_answer() {
  reap_handler();
  switch (handover) {
    case Handover::started: handover = Handover::reported; return "HANDED OVER";
    case Handover::failed: handover = Handover::none; return "NOT HANDED OVER";
    case Handover::none:
    case Handover::reported: return {};
  }
  return {};
}

void forget_answers() {}
bool online() { return false; }
LineCallerNews take_caller(LineCaller&) { return LineCallerNews::none; }
ModemProblem problem() { return last_problem; }

}  // namespace

const LineKind desktop_line = {.name = "desktop",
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
                               .answers_come_back = false};

std::string tel_link(std::string_view prefix, std::string_view digits, std::string_view international) {
  // A prefix's digits cannot stand before the '+' of an E.164 number, so the international form is
  // taken only when the prefix has no digits; otherwise the number goes out as it would be dialed.
  if (prefix_digits(prefix).empty() && !international.empty()) return "tel:" + std::string(international);
  const std::string extension = extension_after_pause(digits);
  return "tel:" + number_to_call(prefix, digits) + (extension.empty() ? "" : ";ext=" + extension);
}
