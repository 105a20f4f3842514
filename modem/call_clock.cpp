#include "modem/call_clock.h"

#include <cstdint>

#include "platform/clock.h"

void pause_seconds(double seconds) {
  const std::uint32_t target = clock_millis() + static_cast<std::uint32_t>(seconds * 1000.0);
  while (clock_millis() < target) {
  }
}
