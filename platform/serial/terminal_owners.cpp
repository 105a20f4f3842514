/*
 * Answers two separate questions about a terminal: whether the kernel uses it as a console, judged
 * by name, and whether a process has it as controlling terminal, judged by device number. The
 * first reads the list of active consoles, which an override can replace; the second walks /proc
 * until a process matches. A list or folder that cannot be read counts as "no".
 */
#include "platform/serial/terminal_owners.h"

#include <dirent.h>
#include <sys/sysmacros.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>

namespace {

constexpr const char* kConsoleList = "/sys/class/tty/console/active";

std::string console_list_override;

struct DirClose {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

bool is_virtual_console(std::string_view name) {
  // A bare "tty" has no digits for the loop to check and would pass; "ttyS0" fails at the S.
  if (!name.starts_with("tty") || name.size() == 3) return false;
  for (char c : name.substr(3))
    if (c < '0' || c > '9') return false;
  return true;
}

// tty_nr of /proc/<pid>/stat, the process's controlling terminal; -1 when unreadable.
long controlling_tty(const char* pid) {
  std::ifstream stat(std::string("/proc/") + pid + "/stat");
  std::string text;
  std::getline(stat, text);
  // The command name may itself hold spaces and parentheses, as in "812 (a) b) S 1", so the fields
  // are counted from the last ')'.
  const std::size_t end_of_name = text.rfind(')');
  if (end_of_name == std::string::npos) return -1;
  std::istringstream fields(text.substr(end_of_name + 1));
  std::string state;
  long ppid = 0, group = 0, session = 0, tty = -1;
  fields >> state >> ppid >> group >> session >> tty;
  return fields ? tty : -1;
}

// tty_nr packs the device number its own way: minor in bits 0-7 and 20-31, major in 8-19.
bool is_device(long tty, dev_t device) {
  // For ttyS0 (major 4, minor 64) tty is 1088: 1088 >> 8 is 4, and the low byte is 64.
  const unsigned major_number = static_cast<unsigned>((tty >> 8) & 0xFFF);
  const unsigned minor_number = static_cast<unsigned>((tty & 0xFF) | ((tty >> 12) & 0xFFF00));
  return major_number == major(device) && minor_number == minor(device);
}

}  // namespace

bool terminal_is_console(const std::string& name) {
  if (name == "console" || name == "tty") return true;
  std::ifstream list(console_list_override.empty() ? std::string(kConsoleList) : console_list_override);
  std::string active;
  while (list >> active) {
    if (active == name) return true;
    // tty0 stands for the virtual console in front, and a switch can put another there.
    if (active == "tty0" && is_virtual_console(name)) return true;
  }
  return false;
}

bool terminal_has_session(dev_t device) {
  const std::unique_ptr<DIR, DirClose> proc(::opendir("/proc"));
  if (!proc) return false;
  while (const dirent* entry = ::readdir(proc.get())) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    const long tty = controlling_tty(entry->d_name);
    // 0 means the process has no controlling terminal, -1 that its entry could not be read.
    if (tty > 0 && is_device(tty, device)) return true;
  }
  return false;
}

void terminal_owners_override_console_list(std::string path) { console_list_override = std::move(path); }
