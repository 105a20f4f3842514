#include "platform/pc/clock.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "platform/pc/installed_host.h"
#include "platform/pc/pump.h"
#include "platform/pc/video.h"

namespace {

// A clock read inside a busy wait must not spin the processor; this short block keeps
// the wait's overshoot below a few milliseconds.
constexpr int kIdleWaitMs = 2;
// The PC timer counts at 1193180 Hz and ticks every 65536 counts: 18.2 ticks a second.
constexpr std::uint64_t kTimerHz = 1193180;
constexpr std::uint64_t kCountsPerTick = 65536;
constexpr double kTicksPerMs = static_cast<double>(kTimerHz) / (kCountsPerTick * 1000.0);

struct Epoch {
  std::uint64_t start_ms;
  long start_of_day_ms;
};

Epoch read_epoch() {
  const LocalTime now = host().local_time();
  return Epoch{host().now_ms(), ((now.hour * 60L + now.minute) * 60L + now.second) * 1000L + now.hundredths * 10L};
}

std::optional<Epoch> start;
unsigned idles_seen = ~0u;  // the pump's wait count at the last read

const Epoch& epoch() {
  if (!start) start = read_epoch();
  return *start;
}

void give_back_processor() {
  pump_input();
  pump_idle(kIdleWaitMs);
}

// A loop that also waits for input sleeps there; one that only reads clocks sleeps here.
void give_back_processor_unless_waiting() {
  pump_input();
  if (pump_idle_count() == idles_seen) pump_idle(kIdleWaitMs);
  idles_seen = pump_idle_count();
}

// Blocks on the input for up to ms; outside video mode, where there is no input to watch,
// simply sleeps.
void sleep_or_input(std::uint64_t ms) {
  if (video_owns_terminal()) {
    pump_idle(static_cast<int>(ms));
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

// The BIOS count of ticks since midnight at a host time, before its low 16 bits are taken.
std::uint64_t tick_count(std::uint64_t host_ms) {
  const Epoch& from = epoch();
  const double ms_of_day =
      static_cast<double>(from.start_of_day_ms) + static_cast<double>(host_ms) - static_cast<double>(from.start_ms);
  return static_cast<std::uint64_t>(std::max(ms_of_day, 0.0) * kTicksPerMs);
}

// The host time at which the tick count reaches `count`.
std::uint64_t host_ms_of_tick(std::uint64_t count) {
  const Epoch& from = epoch();
  // Rounded up in whole numbers: the program links no maths library for one division.
  const auto ms_of_day = static_cast<long>((count * kCountsPerTick * 1000 + kTimerHz - 1) / kTimerHz);
  return from.start_ms + static_cast<std::uint64_t>(std::max(ms_of_day - from.start_of_day_ms, 0L));
}

}  // namespace

std::uint32_t clock_millis() {
  give_back_processor();
  return static_cast<std::uint32_t>(host().now_ms() - epoch().start_ms);
}

std::uint32_t clock_millis_stamp() { return static_cast<std::uint32_t>(host().now_ms() - epoch().start_ms); }

std::uint16_t clock_bios_ticks() {
  give_back_processor();
  return static_cast<std::uint16_t>(tick_count(host().now_ms()) & 0xFFFF);
}

LocalTime clock_local_time() {
  give_back_processor_unless_waiting();
  const LocalTime now = host().local_time();
  pump_wake_at(host().now_ms() + static_cast<std::uint64_t>(1000 - now.hundredths * 10));
  return now;
}

void clock_wake_at(std::uint32_t millis) { pump_wake_at(epoch().start_ms + millis); }

void clock_restart() { start.reset(); }

void clock_sleep_ms(std::uint32_t ms) {
  const std::uint64_t target = host().now_ms() + ms;
  pump_input();
  for (std::uint64_t now = host().now_ms(); now < target; now = host().now_ms()) sleep_or_input(target - now);
}

void clock_sleep_ticks(int ticks) {
  const auto wanted = static_cast<std::uint16_t>(ticks);
  const auto first = static_cast<std::uint16_t>(tick_count(host().now_ms()) & 0xFFFF);
  for (;;) {
    const std::uint64_t now = host().now_ms();
    const std::uint64_t count = tick_count(now);
    const auto passed = static_cast<std::uint16_t>(static_cast<std::uint16_t>(count & 0xFFFF) - first);
    if (passed >= wanted) return;
    const std::uint64_t wake = host_ms_of_tick(count + (wanted - passed));
    clock_sleep_ms(static_cast<std::uint32_t>(std::max<std::uint64_t>(wake, now + 1) - now));
  }
}

void pause_seconds(double seconds) { clock_sleep_ms(static_cast<std::uint32_t>(seconds * 1000.0)); }
