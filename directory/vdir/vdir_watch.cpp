#include "directory/vdir/vdir_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/host/input_watch.h"

namespace {

int watch_fd = -1;
bool changed = false;
std::vector<std::string> names;  // of the cards changed since they were last taken
bool overflowed = false;

// A rename into the folder is how vdirsyncer and khard write a card; a plain write and
// close is how others do.
constexpr std::uint32_t kEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;

bool is_card_name(std::string_view name) { return !name.starts_with('.') && name.ends_with(".vcf"); }

void take_events(int fd) {
  alignas(inotify_event) std::array<char, 16384> buffer;
  for (;;) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t at = 0; at < n;) {
      inotify_event event;
      std::memcpy(&event, buffer.data() + at, sizeof event);
      const std::string_view name =
          event.len > 0 ? std::string_view(buffer.data() + at + sizeof event) : std::string_view();
      if ((event.mask & IN_Q_OVERFLOW) != 0) overflowed = changed = true;
      if (is_card_name(name)) {
        changed = true;
        if (std::find(names.begin(), names.end(), name) == names.end()) names.emplace_back(name);
      }
      if ((event.mask & IN_IGNORED) != 0) {
        vdir_watch_stop();  // the folder itself is gone
        return;
      }
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
}

}  // namespace

bool vdir_watch_start(const std::string& folder) {
  vdir_watch_stop();
  watch_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_fd < 0) return false;
  if (inotify_add_watch(watch_fd, folder.c_str(), kEvents) < 0 || !input_watch_add(watch_fd, take_events)) {
    close(watch_fd);
    watch_fd = -1;
    return false;
  }
  return true;
}

void vdir_watch_stop() {
  if (watch_fd < 0) return;
  input_watch_remove(watch_fd);
  close(watch_fd);
  watch_fd = -1;
}

std::vector<std::string> vdir_watch_take_names(bool& all) {
  all = overflowed;
  overflowed = false;
  std::vector<std::string> taken;
  taken.swap(names);
  return taken;
}

bool vdir_watch_changed() {
  const bool was = changed;
  changed = false;
  return was;
}
