#pragma once
// The call timer: times a call on screen behind the time-log box and appends its six-line
// record to telvanto.log beside the directory file.
#include <string>
#include <string_view>

inline constexpr const char* kCallLogFile = "telvanto.log";

// The log's folder: the directory file's ("." until set).
void set_call_log_folder(const std::string& folder);

enum class LogEncoding { cp437, utf8 };  // the directory's: the name is written as the user wrote it

// The record's lines as they go into the log, each ending in `line_end`.
std::string call_record_start(std::string_view date_line, std::string_view name, std::string_view start_clock,
                              std::string_view digits, std::string_view line_end);
std::string call_record_end(std::string_view end_clock, std::string_view elapsed, std::string_view line_end);

// Times the call and logs it; the name and digits as extract_name and extract_digits give
// them. A log that can be neither opened nor created is reported in a message box and
// nothing is timed. Returns the result of closing the log (0), or -1 when it was not written.
int call_log(std::string_view name, std::string_view digits, LogEncoding encoding = LogEncoding::cp437);
// The same with the name's bytes as the log is to hold them, in the log's encoding (with
// the characters that the box shows as placeholders); `name` is what the box shows.
int call_log_written(std::string_view name, std::string_view name_in_log, std::string_view digits);
