// Any bytes as telvanto.log: the reader never crashes or waits, and every record it finds
// comes back the same when it is written again and read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "modem/call_history.h"
#include "modem/call_log.h"
#include "tests/support/scratch_folder.h"

namespace {

// Splits seconds into two-digit fields with a trailing blank: 3725 gives "01:02:05 ".
std::string elapsed_of(int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d ", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

// CR LF line ends: a field that ends in CR reads back with its CR.
std::string written_again(const std::vector<LoggedCall>& calls) {
  std::string text;
  for (const LoggedCall& c : calls) {
    const std::string date = "Today's Date:" + std::string(c.date);
    text += c.incoming ? incoming_call_record(date, c.name, c.start, c.digits, "\r\n")
                       : call_record_start(date, c.name, c.start, c.digits, "\r\n");
    // A negative length means the call has no end record, so none is written; a length of 0 still
    // gets one.
    if (c.length_seconds >= 0) text += call_record_end("x", elapsed_of(c.length_seconds), "\r\n");
  }
  return text;
}

bool same(const LoggedCall& a, const LoggedCall& b) {
  return a.incoming == b.incoming && a.date == b.date && a.start == b.start && a.name == b.name &&
         a.digits == b.digits && a.length_seconds == b.length_seconds;
}

// Compares addresses, not contents: a field must be a view into the log text itself. An empty view
// passes wherever it points.
bool inside(std::string_view part, std::string_view text) {
  return part.empty() || (part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Static, so the folder is made on the first input and reused; each later input replaces the log
  // in it.
  static const ScratchFolder folder(ScratchFolder::Current::yes);
  if (!folder.made() || !write_file(kCallLogFile, std::string_view(reinterpret_cast<const char*>(data), size)))
    std::abort();
  std::string text;
  if (read_call_log_file(kCallLogFile, text) != LogRead::read || text.size() != size) std::abort();
  const std::vector<LoggedCall> calls = parse_call_log(text);
  for (const LoggedCall& c : calls) {
    if (!inside(c.date, text) || !inside(c.start, text) || !inside(c.name, text) || !inside(c.digits, text))
      std::abort();
    // -1 marks a call without a length. The upper bound keeps the hours at two digits in
    // elapsed_of: 359999 gives "99:59:59 ".
    if (c.length_seconds < -1 || c.length_seconds >= 100 * 3600) std::abort();
  }
  // Kept in a named string because the reread calls hold views into it.
  const std::string again = written_again(calls);
  const std::vector<LoggedCall> reread = parse_call_log(again);
  // Equal counts must be settled first, as the loop below indexes both lists with one index.
  if (reread.size() != calls.size()) std::abort();
  for (std::size_t i = 0; i < calls.size(); ++i)
    if (!same(calls[i], reread[i])) std::abort();
  return 0;
}
