#include "modem/call_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "modem/call_clock.h"
#include "platform/cp437.h"
#include "platform/key_services.h"
#include "platform/link_rule.h"
#include "platform/write_all.h"
#include "tui/input.h"
#include "tui/menus.h"
#include "tui/mouse.h"
#include "tui/screen.h"

namespace {

constexpr int kBoxRow = 5;
constexpr int kBoxColumn = 7;
constexpr int kLeftColumn = 9;
constexpr int kClockColumn = 26;
// The widest text that stays inside the box from column 9 (its 64 columns of body).
constexpr std::size_t kBoxTextWidth = 64;
constexpr const char* kRule = "-----------------------------------------------------------------------------";

const std::string kBlankLine(64, ' ');
const std::string kShadeLine(64, '\xB1');

const char* const time_log_box[] = {"<Time Log>", kBlankLine.c_str(), kShadeLine.c_str(), " ", " ", " ", " ",
                                    " ",          " ",                " ",                " ", " ", " ",
                                    "< Press any key or mouse button to stop clock...>", nullptr};

const char* const log_error_box[] = {"< ERROR DETECTED >", " ", "  The call log telvanto.log cannot be written  ", " ",
                                     "<Press any key...>", nullptr};

// The log file, closed on every way out. Records go in whole or not at all: a write that a
// full disk cuts short is taken back, so the log never ends in part of a record.
class LogFile {
 public:
  explicit LogFile(int fd) : fd_(fd) {}
  ~LogFile() { close(); }
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  bool is_open() const { return fd_ >= 0; }
  // Appends the text; false, with the file as it was and the error kept, when it did not
  // all go in.
  bool append(std::string_view text) {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) return failed();
    if (write_all(fd_, text)) return true;
    failed();
    take_back(info.st_size, text.size());
    return false;
  }
  // Takes back the `bytes` appended at `from`, unless another program appended after them.
  void take_back(off_t from, std::size_t bytes) {
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && info.st_size > from && info.st_size <= from + static_cast<off_t>(bytes))
      static_cast<void>(::ftruncate(fd_, from));
  }
  off_t size() const {
    struct stat info {};
    return fd_ >= 0 && ::fstat(fd_, &info) == 0 ? info.st_size : 0;
  }
  int error() const { return error_; }
  int close() {
    if (fd_ < 0) return 0;
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  bool failed() {
    error_ = errno != 0 ? errno : EIO;
    return false;
  }
  int fd_;
  int error_ = 0;
};

std::string log_path = kCallLogFile;
std::string record_problem;

// Opens a regular file only, never waiting: a FIFO or a device at the log's name must not
// block the call timer in open. The links are already resolved, so none is followed here.
int open_regular(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// Appends to the log; creates it only when it does not exist, so a log that cannot be
// opened is never emptied. Links are followed as the directory file's are: never another
// user's link in a shared sticky folder (a planted link at telvanto.log would get the
// record appended to its target), never a link to nothing.
int open_log(std::string& path) {
  const ResolvedPath resolved = resolve_links_as_kernel_would(log_path);
  if (!resolved.refusal.empty()) return -1;
  path = resolved.path;
  const int fd = open_regular(path, O_WRONLY | O_APPEND);
  if (fd >= 0 || errno != ENOENT) return fd;
  return open_regular(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL);
}

// A log written with CR LF line ends goes on with them; a new one gets LF.
std::string_view line_end_of_log(const std::string& path) {
  const int fd = open_regular(path, O_RDONLY);
  if (fd < 0) return "\n";
  std::array<char, 512> head{};
  const ssize_t n = ::read(fd, head.data(), head.size());
  ::close(fd);
  const std::string_view text(head.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
  const std::size_t lf = text.find('\n');
  return lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r' ? "\r\n" : "\n";
}

void write_at(int row, int column, std::string_view text) {
  set_text_position(row, column);
  out_text(text);
}

std::string date_text(const CalendarDate& date) {
  std::array<char, 48> text{};
  std::snprintf(text.data(), text.size(), "Today's Date:%d/%d/%d", date.month, date.day, date.year);
  return text.data();
}

bool button_down() {
  std::int16_t buttons = 0, column = 0, row = 0;
  mouse_get_state(buttons, column, row);
  return (buttons & 3) != 0;
}

// Rewrites the two time lines each pass, until a key (consumed, not looked at) or a button
// that was down at the start of a pass. The wait for a key ends when the second changes.
void run_clock(const TimeOfDay& start) {
  for (;;) {
    const bool held = button_down();
    if (bios_key_waiting()) {
      const bool pasted = dos_key_origin() != KeyOrigin::typed;
      bios_read_key();
      if (!pasted) return;  // a paste is no key: the clock runs on
    }
    const TimeOfDay now = read_time();
    write_at(13, kClockColumn, "The time is now " + clock_text(now));
    write_at(15, kClockColumn, "Time elapsed: " + elapsed_text(start, now));
    if (held) return;
  }
}

void report_unwritable_log() {
  RegionHandle box = message_box(9, 15, log_error_box);
  wait_input();
  close_box(std::move(box));
}

}  // namespace

void set_call_log_folder(const std::string& folder) {
  log_path = folder == "." ? std::string(kCallLogFile) : folder + "/" + kCallLogFile;
}

const std::string& call_log_path() { return log_path; }

const std::string& call_record_problem() { return record_problem; }

std::string in_log_encoding(std::string_view cp437, LogEncoding encoding) {
  if (encoding == LogEncoding::cp437) return std::string(cp437);
  std::string utf8;
  for (const char c : cp437) utf8_append(utf8, cp437_to_unicode(static_cast<std::uint8_t>(c)));
  return utf8;
}

namespace {

std::string record_head(std::string_view kind, std::string_view date_line, std::string_view name,
                        std::string_view start_clock, std::string_view digits, std::string_view line_end) {
  std::string record;
  record.append(kRule).append(line_end);
  record.append(date_line).append(line_end);
  record.append(kind).append(name).append(" Time Start: ").append(start_clock).append(line_end);
  record.append(digits).append(" ").append(line_end);
  return record;
}

}  // namespace

std::string call_record_start(std::string_view date_line, std::string_view name, std::string_view start_clock,
                              std::string_view digits, std::string_view line_end) {
  return record_head("Called:", date_line, name, start_clock, digits, line_end);
}

std::string incoming_call_record(std::string_view date_line, std::string_view name, std::string_view start_clock,
                                 std::string_view digits, std::string_view line_end) {
  return record_head("Incoming:", date_line, name, start_clock, digits, line_end);
}

int log_incoming_call(std::string_view name_in_log, std::string_view digits) {
  std::string path;
  LogFile log(open_log(path));
  if (!log.is_open()) return -1;
  const std::string_view line_end = line_end_of_log(path);
  const std::string date_line = date_text(read_date());
  if (!log.append(incoming_call_record(date_line, name_in_log, clock_text(read_time()), digits, line_end))) return -1;
  return log.close();
}

std::string call_record_end(std::string_view end_clock, std::string_view elapsed, std::string_view line_end) {
  std::string record;
  record.append("Call Ended: ").append(end_clock).append(line_end);
  record.append("Time elapsed: ").append(elapsed).append(line_end);
  return record;
}

int call_log(std::string_view name, std::string_view digits, LogEncoding encoding) {
  return call_log_written(name, in_log_encoding(name, encoding), digits);
}

int call_log_written(std::string_view name, std::string_view name_in_log, std::string_view digits) {
  std::string path;
  LogFile log(open_log(path));
  if (!log.is_open()) {
    report_unwritable_log();
    return -1;
  }
  record_problem.clear();
  const std::string_view line_end = line_end_of_log(path);
  RegionHandle box = message_box(kBoxRow, kBoxColumn, time_log_box);
  const std::string date_line = date_text(read_date());
  write_at(6, kLeftColumn, date_line);
  const TimeOfDay start = read_time();
  const std::string start_clock = clock_text(start);
  // The start goes in at once, so that a call cut short by a crash is still on record; a
  // start that did not fit is tried again with the end, in case the disk has room by then.
  const std::string start_record = call_record_start(date_line, name_in_log, start_clock, digits, line_end);
  const off_t record_from = log.size();
  const bool started = log.append(start_record);

  write_at(8, kLeftColumn, "Calling: " + std::string(name));
  write_at(9, kLeftColumn, digits.substr(0, kBoxTextWidth));
  write_at(11, kClockColumn, "Time call started: " + start_clock);
  pause_seconds(1);
  run_clock(start);

  const TimeOfDay end = read_time();
  const std::string end_record = call_record_end(clock_text(end), elapsed_text(start, end), line_end);
  const bool logged = started ? log.append(end_record) : log.append(start_record + end_record);
  if (!logged && started) log.take_back(record_from, start_record.size());
  wait_input();
  close_box(std::move(box));
  if (!logged) {
    record_problem = std::strerror(log.error());
    log.close();
    return -1;
  }
  return log.close();
}
