// Any bytes from the modem while the directory screen waits: the caller ID watch never
// crashes, keeps its line bounded, and reports only digits as the number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "modem/caller_id.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CallerWatch watch;
  std::uint32_t now = 0;
  for (std::size_t i = 0; i < size; ++i) {
    now += data[i] & 0x0F;  // time passes unevenly, sometimes past the end of a run
    if (data[i] == 0xFF) now += kRingRunEndMs;
    caller_watch_byte(watch, static_cast<char>(data[i]), now);
    caller_watch_time(watch, now);
    if (watch.partial.size() > 160) std::abort();
    for (const char c : watch.report.number)
      if (c < '0' || c > '9') std::abort();
    if (watch.report.absent != 0 && watch.report.absent != 'O' && watch.report.absent != 'P') std::abort();
    if (!watch.report.number.empty() && watch.report.absent != 0) std::abort();
  }
  return 0;
}
