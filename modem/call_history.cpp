#include "modem/call_history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr std::size_t kRuleWidth = 77;
constexpr std::string_view kDatePrefix = "Today's Date:";
constexpr std::string_view kCalledPrefix = "Called:";
constexpr std::string_view kIncomingPrefix = "Incoming:";
constexpr std::string_view kStartMark = " Time Start: ";
constexpr std::string_view kEndedPrefix = "Call Ended: ";
constexpr std::string_view kElapsedPrefix = "Time elapsed: ";

// The lines of a text one by one, without their LF or CR LF.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  bool next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const char* start = text_.data() + pos_;
    const void* lf = std::memchr(start, '\n', text_.size() - pos_);
    const std::size_t end =
        lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - text_.data()) : text_.size();
    line = text_.substr(pos_, end - pos_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos_ = end + 1;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool is_rule(std::string_view line) {
  return line.size() == kRuleWidth && line.find_first_not_of('-') == std::string_view::npos;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view without_trailing_blank(std::string_view text) {
  if (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// "Called:NAME Time Start: CLOCK" or the same with "Incoming:"; the name may hold anything,
// so the mark is looked for from the end.
bool read_caller_line(std::string_view line, LoggedCall& call) {
  if (line.starts_with(kCalledPrefix)) {
    line.remove_prefix(kCalledPrefix.size());
    call.incoming = false;
  } else if (line.starts_with(kIncomingPrefix)) {
    line.remove_prefix(kIncomingPrefix.size());
    call.incoming = true;
  } else {
    return false;
  }
  const std::size_t mark = line.rfind(kStartMark);
  if (mark == std::string_view::npos) return false;
  call.name = line.substr(0, mark);
  call.start = line.substr(mark + kStartMark.size());
  return true;
}

// The next line, or an empty one at the end of the text.
bool next_line(Lines& lines, std::string_view& line) {
  if (lines.next(line)) return true;
  line = {};
  return false;
}

// The lines after a rule; false when they are no record. `line` is left on the last line
// looked at (empty at the end of the text), which may be the rule of the next record.
bool read_record(Lines& lines, std::string_view& line, LoggedCall& call) {
  if (!next_line(lines, line) || !line.starts_with(kDatePrefix)) return false;
  call.date = line.substr(kDatePrefix.size());
  if (!next_line(lines, line) || !read_caller_line(line, call)) return false;
  if (!next_line(lines, line)) return false;
  call.digits = without_trailing_blank(line);
  if (!next_line(lines, line) || !line.starts_with(kEndedPrefix)) return true;
  if (next_line(lines, line) && line.starts_with(kElapsedPrefix))
    call.length_seconds = elapsed_seconds(line.substr(kElapsedPrefix.size()));
  return true;
}

}  // namespace

int elapsed_seconds(std::string_view text) {
  text = without_trailing_blank(text);
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return -1;
  for (const std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u})
    if (!is_digit(text[i])) return -1;
  const auto two = [&](std::size_t i) { return (text[i] - '0') * 10 + (text[i + 1] - '0'); };
  return (two(0) * 60 + two(3)) * 60 + two(6);
}

namespace {

// Every record of the text, oldest first, to `take`.
template <typename Take>
void each_record(std::string_view text, Take take) {
  Lines lines(text);
  std::string_view line;
  bool have_line = lines.next(line);
  while (have_line) {
    if (!is_rule(line)) {
      have_line = lines.next(line);
      continue;
    }
    LoggedCall call;
    if (read_record(lines, line, call)) take(call);
    if (!is_rule(line)) have_line = lines.next(line);
  }
}

}  // namespace

std::vector<LoggedCall> parse_call_log(std::string_view text) {
  std::vector<LoggedCall> calls;
  each_record(text, [&](const LoggedCall& call) { calls.push_back(call); });
  return calls;
}

std::vector<LoggedCall> calls_of_entry(std::string_view text, const EntryCalls& entry) {
  std::vector<LoggedCall> calls;
  each_record(text, [&](const LoggedCall& call) {
    if (call_belongs_to(call, entry)) calls.push_back(call);
  });
  std::reverse(calls.begin(), calls.end());
  return calls;
}

bool call_belongs_to(const LoggedCall& call, const EntryCalls& entry) {
  if (call.name != entry.name) return false;
  if (call.incoming) return !call.digits.empty() && entry.is_caller && entry.is_caller(call.digits);
  return std::find(entry.dialed.begin(), entry.dialed.end(), call.digits) != entry.dialed.end();
}

LogRead read_call_log_file(const char* path, std::string& text) {
  text.clear();
  // Non-blocking, so a FIFO in the log's place is not waited on; it is refused below.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? LogRead::missing : LogRead::unreadable;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return LogRead::unreadable;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  const std::size_t skipped = size > kLogReadLimit ? size - kLogReadLimit : 0;
  text.resize(size - skipped);
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(skipped + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      text.clear();
      return LogRead::unreadable;
    }
    if (n == 0) break;  // the file shrank meanwhile
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  text.resize(got);
  if (skipped > 0) {
    const std::size_t first_line = text.find('\n');
    text.erase(0, first_line == std::string::npos ? text.size() : first_line + 1);
  }
  return LogRead::read;
}
