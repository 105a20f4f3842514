// A printer operation in a helper process: its result comes back, a wait without progress
// is cut off, a step of progress gives the wait anew, and the caller can cancel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>

#include "platform/printing/printer_child.h"

namespace {

int calls = 0;
bool cancel_on_third_call() { return ++calls < 3; }

TEST(PrinterChild, EndsAsTheWorkDidOrIsCutOff) {
  struct Case {
    const char* what;
    std::function<int()> work;
    bool (*go_on)();
    PrinterChildEnd end;
    int code;
  };
  const Case cases[] = {
      {"the work's result", [] { return 7; }, nullptr, PrinterChildEnd::finished, 7},
      {"steps of progress keep it going past the limit",
       [] {
         for (int step = 0; step < 10; ++step) {
           ::usleep(50 * 1000);
           printer_child_progress();
         }
         return 0;
       },
       nullptr, PrinterChildEnd::finished, 0},
      {"no progress: cut off at the limit", [] { return ::pause(); }, nullptr, PrinterChildEnd::timed_out, 0},
      {"a helper killed by a signal failed", [] { return std::raise(SIGKILL); }, nullptr, PrinterChildEnd::finished,
       255},
      {"the caller cancels", [] { return ::pause(); }, cancel_on_third_call, PrinterChildEnd::cancelled, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    calls = 0;
    const PrinterChildResult result = printer_child_run(c.work, 200, c.go_on);
    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(result.code, c.code);
  }
}

}  // namespace
