#pragma once
// A printer operation that may wait on another party (a print server that accepts the
// connection and never answers, a FIFO whose reader stopped, a device that is off line)
// runs in a child process, so that the program can bound the wait, let the user cancel it,
// and still end properly (a hang-up's emergency save) while it is going on.
#include <functional>

enum class PrinterChildEnd {
  finished,   // the work returned; `code` is what it returned
  timed_out,  // no progress for the limit: the child was killed
  cancelled,  // `go_on` said no: the child was killed
  not_started,
};

struct PrinterChildResult {
  PrinterChildEnd end;
  int code;  // 0-255, when finished
};

// Runs `work` in a child process, which ends with its result (0-255). Between steps the work
// calls printer_child_progress(); `limit_ms` without progress (or without the end) kills it.
// While waiting, `go_on` (when given) is called about every 50 ms; false kills the child.
PrinterChildResult printer_child_run(const std::function<int()>& work, int limit_ms, bool (*go_on)());

// Inside the work: a step is done, the wait starts anew. Does nothing outside a child.
void printer_child_progress();
