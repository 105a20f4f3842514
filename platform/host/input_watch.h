#pragma once
// Descriptors besides the terminal that the platform's polls look at: the open serial
// devices. The idle wait blocks on them too, so what a device sends is taken in at once,
// and every glance at the input serves them as well.
#include <poll.h>

#include <cstddef>
#include <span>

inline constexpr std::size_t kMaxWatched = 4;

// Served with the descriptor when it has something to read, has hung up or failed. The
// callback must read what is there or stop the watch, or the next poll returns at once.
using InputWatchCallback = void (*)(int fd);

// Returns false when kMaxWatched descriptors are watched already.
bool input_watch_add(int fd, InputWatchCallback callback);
void input_watch_remove(int fd);

// Writes a pollfd for every watched descriptor into `out` (at least kMaxWatched long);
// returns how many.
std::size_t input_watch_fill(std::span<pollfd> out);
// Calls the callback of every descriptor that a poll of those entries found ready.
void input_watch_serve(std::span<const pollfd> polled);
// A poll that does not wait, then the callbacks: for hosts that do not block on descriptors.
void input_watch_glance();
