#pragma once
// The calls that telvanto.log remembers: its records read back (timed calls and incoming
// ones), and the records that belong to one directory entry.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One record as the log holds it; the views point into the text that was read.
struct LoggedCall {
  bool incoming = false;
  std::string_view date = {};   // "7/4/1992"
  std::string_view start = {};  // "03:07:09 PM"
  std::string_view name = {};   // as written after "Called:" or "Incoming:", blanks kept
  std::string_view digits = {};
  int length_seconds = -1;  // -1: no length logged (an incoming call, a timer cut short)
};

// The records of the text, oldest first. Lines end in LF or CR LF; whatever is not a
// record (junk, a record cut short before its number) is passed over.
std::vector<LoggedCall> parse_call_log(std::string_view text);

// "hh:mm:ss" (a blank may follow) as seconds; -1 when it is not that.
int elapsed_seconds(std::string_view text);

// What is compared to tell an entry's records: its name as the log has it, the numbers
// a timed call on it can log, and whether an incoming call's reported number is the entry's.
struct EntryCalls {
  std::string name;
  std::vector<std::string> dialed;
  std::function<bool(std::string_view reported)> is_caller;
};
bool call_belongs_to(const LoggedCall& call, const EntryCalls& entry);
// The entry's records in the text, newest first.
std::vector<LoggedCall> calls_of_entry(std::string_view text, const EntryCalls& entry);

enum class LogRead { read, missing, unreadable };

// The log file's text: a missing log is no error; a folder, a FIFO, a device or a file that
// cannot be opened is. Only the last kLogReadLimit bytes of a larger log are read (its newest
// calls), from the first record that starts in them.
inline constexpr std::size_t kLogReadLimit = 64u << 20;
LogRead read_call_log_file(const char* path, std::string& text);
