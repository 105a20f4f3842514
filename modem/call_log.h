#pragma once
// The call timer: times a call on screen behind the time-log box and appends its six-line
// record to telvanto.log beside the directory file.
#include <string>
#include <string_view>

inline constexpr const char* kCallLogFile = "telvanto.log";

// The log's folder: the directory file's ("." until set).
void set_call_log_folder(const std::string& folder);
// Where the log is: the file beside the directory file.
const std::string& call_log_path();

enum class LogEncoding { cp437, utf8 };  // the directory's: the name is written as the user wrote it

// A name as the log holds it.
std::string in_log_encoding(std::string_view cp437, LogEncoding encoding);

// The record's lines as they go into the log, each ending in `line_end`.
std::string call_record_start(std::string_view date_line, std::string_view name, std::string_view start_clock,
                              std::string_view digits, std::string_view line_end);
// The record of an incoming call: "Incoming:" in place of "Called:", the reported number,
// and no end (whether it was answered is not known).
std::string incoming_call_record(std::string_view date_line, std::string_view name, std::string_view start_clock,
                                 std::string_view digits, std::string_view line_end);
std::string call_record_end(std::string_view end_clock, std::string_view elapsed, std::string_view line_end);

// Times the call and logs it; the name and digits as extract_name and extract_digits give
// them. A log that can be neither opened nor created is reported in a message box and
// nothing is timed. The record goes in whole or not at all. Returns the result of closing
// the log (0), or -1 when the record was not written.
int call_log(std::string_view name, std::string_view digits, LogEncoding encoding = LogEncoding::cp437);
// The same with the name's bytes as the log is to hold them, in the log's encoding (with
// the characters that the box shows as placeholders); `name` is what the box shows.
int call_log_written(std::string_view name, std::string_view name_in_log, std::string_view digits);

// Why the last timed call's record is not in the log ("No space left on device"); "" when it
// is, or when the log could not be opened (which call_log reports itself).
const std::string& call_record_problem();

// Appends the record of an incoming call, dated now, with the name as the log is to hold it;
// no box is shown. Whole or not at all: 0, or -1 when the log cannot be written.
int log_incoming_call(std::string_view name_in_log, std::string_view digits);
