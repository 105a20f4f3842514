#include "modem/call_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "platform/files/link_rule.h"
#include "platform/files/write_all.h"
#include "platform/text/cp437.h"

namespace {

constexpr const char* kRule = "-----------------------------------------------------------------------------";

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

}  // namespace

CallLogFile::CallLogFile() : fd_(open_log(path_)), line_end_(fd_ >= 0 ? line_end_of_log(path_) : "\n") {}

CallLogFile::~CallLogFile() { close(); }

bool CallLogFile::append(std::string_view text) {
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0) return failed();
  if (write_all(fd_, text)) return true;
  failed();
  take_back(info.st_size, text.size());
  return false;
}

void CallLogFile::take_back(off_t from, std::size_t bytes) {
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && info.st_size > from && info.st_size <= from + static_cast<off_t>(bytes))
    static_cast<void>(::ftruncate(fd_, from));
}

off_t CallLogFile::size() const {
  struct stat info {};
  return fd_ >= 0 && ::fstat(fd_, &info) == 0 ? info.st_size : 0;
}

bool CallLogFile::failed() {
  error_ = errno != 0 ? errno : EIO;
  return false;
}

int CallLogFile::close() {
  if (fd_ < 0) return 0;
  const int result = ::close(fd_);
  fd_ = -1;
  return result;
}

std::string log_date_line(const CalendarDate& date) {
  std::array<char, 48> text{};
  std::snprintf(text.data(), text.size(), "Today's Date:%d/%d/%d", date.month, date.day, date.year);
  return text.data();
}

void set_call_log_folder(const std::string& folder) {
  log_path = folder == "." ? std::string(kCallLogFile) : folder + "/" + kCallLogFile;
}

const std::string& call_log_path() { return log_path; }

const std::string& call_record_problem() { return record_problem; }

void set_call_record_problem(std::string problem) { record_problem = std::move(problem); }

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

int log_incoming_call(std::string_view name_in_log, std::string_view digits, const DateAndTime& rang_at) {
  CallLogFile log;
  if (!log.is_open()) return -1;
  if (!log.append(incoming_call_record(log_date_line(rang_at.date), name_in_log, clock_text(rang_at.time), digits,
                                       log.line_end())))
    return -1;
  return log.close();
}

std::string call_record_end(std::string_view end_clock, std::string_view elapsed, std::string_view line_end) {
  std::string record;
  record.append("Call Ended: ").append(end_clock).append(line_end);
  record.append("Time elapsed: ").append(elapsed).append(line_end);
  return record;
}
