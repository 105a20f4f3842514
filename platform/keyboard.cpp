#include "platform/keyboard.h"

#include <algorithm>
#include <deque>

#include "platform/pump.h"

namespace {

// Like the BIOS buffer, the queue holds what was typed ahead, but it is not cut at 15 keys:
// a paste into the terminal must not lose characters.
constexpr std::size_t kQueueLimit = 4096;
// How long one keyboard poll may block when nothing is typed: short at first, longer the
// longer the program sits idle. Input ends the block at once whatever its length, so only
// the processor time of the wake-ups changes.
constexpr int kShortestWaitMs = 10;
constexpr int kLongestWaitMs = 100;
int idle_wait_ms = kShortestWaitMs;

std::deque<PcKey> queue;
int pending_scan = -1;  // the second read of an extended key, for the DOS console read

bool key_arrived() {
  pump_keyboard_query();
  if (!queue.empty()) {
    idle_wait_ms = kShortestWaitMs;
    return true;
  }
  pump_idle(idle_wait_ms);
  idle_wait_ms = std::min(idle_wait_ms * 2, kLongestWaitMs);
  return !queue.empty();
}

PcKey next_key() {
  while (!key_arrived()) {
  }
  PcKey key = queue.front();
  queue.pop_front();
  return key;
}

}  // namespace

void keyboard_push(PcKey key) {
  if (queue.size() < kQueueLimit) queue.push_back(key);
}

void keyboard_clear() {
  queue.clear();
  pending_scan = -1;
}

void keyboard_flush() {
  pump_keyboard_query();
  keyboard_clear();
}

bool dos_key_waiting() { return pending_scan >= 0 || key_arrived(); }

int dos_read_char() {
  if (pending_scan >= 0) {
    const int scan = pending_scan;
    pending_scan = -1;
    return scan;
  }
  const PcKey key = next_key();
  if (key.ascii == 0) {
    pending_scan = key.scan;
    return 0;
  }
  return key.ascii;
}

bool bios_key_waiting() { return key_arrived(); }

bool keyboard_key_ready() {
  pump_keyboard_query();
  return !queue.empty();
}

std::uint16_t bios_read_key() {
  const PcKey key = next_key();
  return static_cast<std::uint16_t>(key.scan << 8 | key.ascii);
}
