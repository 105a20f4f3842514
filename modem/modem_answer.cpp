#include "modem/modem_answer.h"

#include "modem/com_port.h"

namespace {

// Longer lines are no answer; what comes past this is not kept.
constexpr std::size_t kLongestLine = 80;

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return line;
}

}  // namespace

bool is_modem_answer(std::string_view line) {
  line = trimmed(line);
  for (const std::string_view answer : kModemAnswers) {
    if (line == answer) return true;
    if (line.starts_with(answer) && line.size() > answer.size() && line[answer.size()] == ' ') return true;
  }
  return false;
}

std::string take_modem_answer(AnswerReader& reader) {
  std::string latest;
  while (com_rx_waiting() != 0) {
    const char c = static_cast<char>(com_read_byte());
    if (c == '\r' || c == '\n') {
      if (is_modem_answer(reader.partial)) latest = std::string(trimmed(reader.partial));
      reader.partial.clear();
    } else if (reader.partial.size() < kLongestLine) {
      reader.partial.push_back(c);
    }
  }
  return latest;
}
