#include "platform/pc/keyboard.h"

#include <deque>

namespace {

// Like the BIOS buffer, the queue holds what was typed ahead, but it is not cut at 15 keys:
// a paste into the terminal must not lose characters.
constexpr std::size_t kQueueLimit = 4096;

struct QueuedKey {
  PcKey key;
  KeyOrigin origin;
};

std::deque<QueuedKey> queue;
int pending_scan = -1;  // the second read of an extended key, for the DOS console read

}  // namespace

void keyboard_push(PcKey key, KeyOrigin origin) {
  if (queue.size() < kQueueLimit) queue.push_back({key, origin});
}

void keyboard_clear() {
  queue.clear();
  pending_scan = -1;
}

bool keyboard_has_key() { return !queue.empty(); }

KeyOrigin keyboard_next_origin() {
  return pending_scan < 0 && !queue.empty() ? queue.front().origin : KeyOrigin::typed;
}

PcKey keyboard_take_key() {
  const PcKey key = queue.front().key;
  queue.pop_front();
  return key;
}

bool keyboard_has_char() { return pending_scan >= 0 || !queue.empty(); }

int keyboard_take_char() {
  if (pending_scan >= 0) {
    const int scan = pending_scan;
    pending_scan = -1;
    return scan;
  }
  const PcKey key = keyboard_take_key();
  if (key.ascii == 0) {
    pending_scan = key.scan;
    return 0;
  }
  return key.ascii;
}
