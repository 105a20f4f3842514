#pragma once
// telvanto.log beside the directory file: where it is, how it is opened and appended to,
// and the lines of its records (a timed call's six, an incoming call's four).
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "modem/call_clock.h"

inline constexpr const char* kCallLogFile = "telvanto.log";

// The log's folder: the directory file's ("." until set).
void set_call_log_folder(const std::string& folder);
// Where the log is: the file beside the directory file.
const std::string& call_log_path();

enum class LogEncoding { cp437, utf8 };  // the directory's: the name is written as the user wrote it

// A name as the log holds it.
std::string in_log_encoding(std::string_view cp437, LogEncoding encoding);

// The log opened to append, closed on every way out. It is created only when it does not
// exist, so a log that cannot be opened is never emptied; a FIFO or a device at its name is
// not opened, and links are followed only as the directory file's are. Records go in whole
// or not at all: a write that a full disk cuts short is taken back, so the log never ends
// in part of a record.
class CallLogFile {
 public:
  CallLogFile();
  ~CallLogFile();
  CallLogFile(const CallLogFile&) = delete;
  CallLogFile& operator=(const CallLogFile&) = delete;
  bool is_open() const { return fd_ >= 0; }
  // The log's own line end: CR LF where it was written with them, else LF.
  std::string_view line_end() const { return line_end_; }
  // Appends the text; false, with the file as it was and the error kept, when it did not
  // all go in.
  bool append(std::string_view text);
  // Takes back the `bytes` appended at `from`, unless another program appended after them.
  void take_back(off_t from, std::size_t bytes);
  off_t size() const;
  // The errno of the last append that failed.
  int error() const { return error_; }
  // The result of closing the file: 0, or -1; 0 when it was not open.
  int close();

 private:
  bool failed();
  std::string path_;
  int fd_;
  std::string_view line_end_;
  int error_ = 0;
};

// Why the last timed call's record is not in the log ("No space left on device"); "" when it
// is, or when the log could not be opened (which the call timer reports itself).
const std::string& call_record_problem();
void set_call_record_problem(std::string problem);

// "Today's Date:m/d/yyyy", the record's second line.
std::string log_date_line(const CalendarDate& date);

// The record's lines as they go into the log, each ending in `line_end`.
std::string call_record_start(std::string_view date_line, std::string_view name, std::string_view start_clock,
                              std::string_view digits, std::string_view line_end);
// The record of an incoming call: "Incoming:" in place of "Called:", the reported number,
// and no end (whether it was answered is not known).
std::string incoming_call_record(std::string_view date_line, std::string_view name, std::string_view start_clock,
                                 std::string_view digits, std::string_view line_end);
std::string call_record_end(std::string_view end_clock, std::string_view elapsed, std::string_view line_end);

// Appends the record of an incoming call, dated when it rang, with the name as the log is to
// hold it; no box is shown. Whole or not at all: 0, or -1 when the log cannot be written.
int log_incoming_call(std::string_view name_in_log, std::string_view digits, const DateAndTime& rang_at);
