/*
 * Turns the byte stream of a ringing modem into news of a call. Bytes gather into lines in the
 * caller's CallerWatch, each finished line is classified and fills a copy of the report, and
 * comparing that copy with the stored one decides whether there is news. A hex message takes a
 * longer path: digits to bytes, length and checksum, then the decoder for its type. No state is
 * kept here, and the clock comes in as an argument, so the end of a call shows only when
 * caller_watch_time is called.
 */
#include "modem/caller_id.h"

#include <array>
#include <optional>
#include <vector>

#include "modem/line_text.h"
#include "modem/modem_answer.h"

namespace {

// A line longer than this is no answer and no report; the rest of it is not kept.
constexpr std::size_t kLongestLine = 160;

constexpr std::uint8_t kSingleMessage = 0x04;
constexpr std::uint8_t kMultipleMessage = 0x80;
constexpr std::size_t kDateTimeBytes = 8;  // MMDDHHMM

namespace parameter {
constexpr std::uint8_t date_time = 0x01, number = 0x02, dialable_number = 0x03, number_absent = 0x04, name = 0x07,
                       name_absent = 0x08;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

std::string digits_of(std::string_view text) {
  std::string digits;
  for (const char c : text)
    if (c >= '0' && c <= '9') digits.push_back(c);
  return digits;
}

// A number field: digits, or a letter that says why there are none ("O", "P", "PRIVATE").
void take_number(std::string_view value, CallerReport& report) {
  // Set even when the field holds no digits: a withheld number is still an answer, and later name
  // changes are then no news.
  report.has_number_field = true;
  report.number = digits_of(value);
  report.absent = 0;
  // "PRIVATE" has no digits and starts with P, so it gives 'P'; "O", an empty value or any other
  // text without digits gives 'O'.
  if (report.number.empty()) report.absent = !value.empty() && upper(value.front()) == 'P' ? 'P' : 'O';
}

// A name field: the name, or a letter that says why there is none ("P", "O").
void take_name(std::string_view value, CallerReport& report) {
  value = trimmed(value);
  report.name_absent = 0;
  // Only a lone letter is a reason: "P" clears the name, while "PAT" is kept as one.
  if (value.size() == 1 && (upper(value.front()) == 'P' || upper(value.front()) == 'O')) {
    report.name.clear();
    report.name_absent = upper(value.front());
    return;
  }
  report.name = text_from_line(value);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = upper(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::vector<std::uint8_t>> hex_bytes(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  // The first digit of a pair waits here, -1 meaning none does; spaces may fall anywhere, even
  // inside a pair.
  int high = -1;
  for (const char c : hex) {
    if (c == ' ') continue;
    const int value = hex_value(c);
    if (value < 0) return std::nullopt;
    if (high < 0) {
      high = value;
    } else {
      bytes.push_back(static_cast<std::uint8_t>(high << 4 | value));
      high = -1;
    }
  }
  // A digit left without its partner means the message was cut short.
  if (high >= 0) return std::nullopt;
  return bytes;
}

// The view points into `bytes`, so the vector must outlive it unchanged.
std::string_view as_text(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count) {
  return {reinterpret_cast<const char*>(bytes.data()) + from, count};
}

void take_date_time(std::string_view text, CallerReport& report) {
  report.date = text_from_line(text.substr(0, 4));
  report.time = text_from_line(text.substr(4, 4));
}

// The message's body (after type and length); the checksum is checked where it was sent.
std::optional<std::string_view> message_body(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const std::size_t length = bytes[1];
  // One byte beyond type, length and body is the checksum, which brings the sum of all bytes to 0
  // modulo 256: 04 01 41 BA adds up to 0x100 and passes, with 41 as the body.
  if (bytes.size() == length + 3) {
    std::uint8_t sum = 0;
    for (const std::uint8_t b : bytes) sum = static_cast<std::uint8_t>(sum + b);
    if (sum != 0) return std::nullopt;
  } else if (bytes.size() != length + 2) {
    return std::nullopt;
  }
  return as_text(bytes, 2, length);
}

bool decode_single(std::string_view body, CallerReport& report) {
  // At least one byte must follow the date and time; this also keeps the fixed offsets of
  // take_date_time within the text.
  if (body.size() < kDateTimeBytes + 1) return false;
  take_date_time(body.substr(0, kDateTimeBytes), report);
  take_number(body.substr(kDateTimeBytes), report);
  return true;
}

bool decode_multiple(std::string_view body, CallerReport& report) {
  // Fields go into a copy, so a message that breaks off in a later field leaves nothing of its
  // earlier ones in the report.
  CallerReport decoded = report;
  for (std::size_t pos = 0; pos < body.size();) {
    if (pos + 2 > body.size()) return false;
    const auto type = static_cast<std::uint8_t>(body[pos]);
    const std::size_t length = static_cast<std::uint8_t>(body[pos + 1]);
    if (pos + 2 + length > body.size()) return false;
    const std::string_view value = body.substr(pos + 2, length);
    // Moves on before the type is looked at, so an unknown type, or a date of another length, is
    // skipped. In 02 03 31 32 33 the position goes from 0 to 5, the end.
    pos += 2 + length;
    if (type == parameter::date_time && value.size() == kDateTimeBytes) take_date_time(value, decoded);
    else if (type == parameter::number || type == parameter::dialable_number) take_number(value, decoded);
    else if (type == parameter::number_absent) take_number(value.empty() ? "O" : value.substr(0, 1), decoded);
    else if (type == parameter::name) take_name(value, decoded);
    else if (type == parameter::name_absent) take_name(value.empty() ? "O" : value.substr(0, 1), decoded);
  }
  report = std::move(decoded);
  return true;
}

}  // namespace

bool decode_caller_message(std::string_view hex, CallerReport& report) {
  const std::optional<std::vector<std::uint8_t>> bytes = hex_bytes(hex);
  if (!bytes) return false;
  const std::optional<std::string_view> body = message_body(*bytes);
  if (!body) return false;
  CallerReport decoded = report;
  // Reading the first byte is in range because message_body refuses fewer than two.
  const bool ok = (*bytes)[0] == kSingleMessage     ? decode_single(*body, decoded)
                  : (*bytes)[0] == kMultipleMessage ? decode_multiple(*body, decoded)
                                                    : false;
  if (ok) report = std::move(decoded);
  return ok;
}

CallerLine read_caller_line(std::string_view line, CallerReport& report) {
  line = trimmed(line);
  if (modem_answer_words(line) == "RING") return CallerLine::ring;  // "2" from a modem set to numeric answers
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return CallerLine::other;
  const std::string_view key = trimmed(line.substr(0, equals));
  const std::string_view value = trimmed(line.substr(equals + 1));
  if (same_letters(key, "DATE")) report.date = text_from_line(value);
  else if (same_letters(key, "TIME")) report.time = text_from_line(value);
  else if (same_letters(key, "NMBR") || same_letters(key, "DDN_NMBR")) take_number(value, report);
  else if (same_letters(key, "NAME")) take_name(value, report);
  else if (same_letters(key, "MESG"))
    return decode_caller_message(value, report) ? CallerLine::field : CallerLine::other;
  else return CallerLine::other;
  return CallerLine::field;
}

CallerNews caller_watch_byte(CallerWatch& watch, char byte, std::uint32_t now_ms) {
  if (byte != '\r' && byte != '\n') {
    if (watch.partial.size() < kLongestLine) watch.partial.push_back(byte);
    return CallerNews::none;
  }
  // The LF of a CR LF pair finds the line already taken and ends here.
  if (watch.partial.empty()) return CallerNews::none;
  const std::string line = std::move(watch.partial);
  watch.partial.clear();
  // Outside a call the stored report is still the previous caller's, so a new one starts blank.
  CallerReport report = watch.in_call ? watch.report : CallerReport{};
  const CallerLine kind = read_caller_line(line, report);
  if (kind == CallerLine::other) return CallerNews::none;
  // Done only once the line proves to belong to a call, and before the comparison below: against
  // the old report, the same caller ringing again would look unchanged.
  if (!watch.in_call) {
    watch = CallerWatch{};
    watch.in_call = true;
  }
  watch.last_heard_ms = now_ms;
  if (kind == CallerLine::ring) return CallerNews::ring;
  // A name is news only where no number came: after one, the caller is known by it.
  const bool name_changed = report.name != watch.report.name || report.name_absent != watch.report.name_absent;
  // NAME before NMBR gives news twice, NMBR before NAME once; the same report repeated between
  // rings gives none.
  const bool changed = report.number != watch.report.number || report.absent != watch.report.absent ||
                       (!report.has_number_field && name_changed);
  const bool first = has_caller_report(report) && !has_caller_report(watch.report);
  watch.report = std::move(report);
  return first || (has_caller_report(watch.report) && changed) ? CallerNews::report : CallerNews::none;
}

bool has_caller_report(const CallerReport& report) {
  return report.has_number_field || !report.name.empty() || report.name_absent != 0;
}

CallerNews caller_watch_time(CallerWatch& watch, std::uint32_t now_ms) {
  // The unsigned difference stays right when the millisecond count wraps: from 0xFFFFFF00 to
  // 0x1000 is 4352 ms, so the call is still on.
  if (!watch.in_call || now_ms - watch.last_heard_ms < kRingRunEndMs) return CallerNews::none;
  // The report stays readable until the next call's first line replaces it.
  watch.in_call = false;
  return CallerNews::ended;
}

std::uint32_t caller_watch_due_ms(const CallerWatch& watch) {
  return watch.in_call ? watch.last_heard_ms + kRingRunEndMs : 0;
}
