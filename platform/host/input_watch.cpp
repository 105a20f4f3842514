/*
 * Keeps a fixed table of descriptors and callbacks, fills poll entries from it and matches the
 * results back by descriptor, so slot and entry positions need not agree.
 */
#include "platform/host/input_watch.h"

#include <array>

namespace {

struct Watch {
  int fd = -1;
  InputWatchCallback callback = nullptr;
};

std::array<Watch, kMaxWatched> watches;

// poll reports the last three even though the fill asks for POLLIN alone.
constexpr short kReady = POLLIN | POLLHUP | POLLERR | POLLNVAL;

InputWatchCallback callback_of(int fd) {
  for (const Watch& w : watches)
    if (w.fd == fd) return w.callback;
  return nullptr;
}

}  // namespace

bool input_watch_add(int fd, InputWatchCallback callback) {
  for (Watch& w : watches) {
    if (w.fd == fd || w.fd < 0) {
      w = Watch{fd, callback};
      return true;
    }
  }
  return false;
}

// The slot becomes a hole with fd -1 that a later add can take; no other slot moves, so a callback
// may call this while being served.
void input_watch_remove(int fd) {
  for (Watch& w : watches)
    if (w.fd == fd) w = Watch{};
}

std::size_t input_watch_fill(std::span<pollfd> out) {
  std::size_t count = 0;
  for (const Watch& w : watches)
    if (w.fd >= 0 && count < out.size()) out[count++] = pollfd{w.fd, POLLIN, 0};
  return count;
}

void input_watch_serve(std::span<const pollfd> polled) {
  for (const pollfd& p : polled) {
    if ((p.revents & kReady) == 0) continue;
    // A callback may remove its own watch (a device that hung up): look it up each time.
    if (InputWatchCallback callback = callback_of(p.fd)) callback(p.fd);
  }
}

void input_watch_glance() {
  std::array<pollfd, kMaxWatched> fds{};
  const std::size_t count = input_watch_fill(fds);
  if (count == 0) return;
  if (::poll(fds.data(), count, 0) > 0) input_watch_serve(std::span(fds).first(count));
}
