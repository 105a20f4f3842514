#include "modem/modem_answer.h"

#include <algorithm>

#include "modem/com_port.h"
#include "modem/line_text.h"

namespace {

// Longer lines are no answer; what comes past this is not kept.
constexpr std::size_t kLongestLine = 80;

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  return line;
}

std::string capitals(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return upper;
}

// RING comes unasked (a call coming in); every other answer ends a command.
bool ends_a_command(std::string_view words) { return words != "RING"; }

bool is_dial_echo(std::string_view line) { return capitals(trimmed(line)).starts_with("ATD"); }

// One completed line: the dial's answer, "" when it is none (or the answer owed to an
// earlier command).
std::string dials_answer(AnswerReader& reader, std::string_view line) {
  if (is_dial_echo(line)) {
    // The modem echoes the dial only after it is done with what came before, so nothing is owed
    // from here on.
    reader.owed = 0;
    return {};
  }
  std::string words = modem_answer_words(line);
  if (words.empty()) return {};
  // With owed at 2, "OK", "RING", "OK", "BUSY" yields RING and BUSY: each OK pays off one command,
  // RING none.
  if (ends_a_command(words) && reader.owed > 0) {
    --reader.owed;
    return {};
  }
  if (words.starts_with("CONNECT")) reader.online = true;
  if (words == "NO CARRIER") reader.online = false;
  return words;
}

}  // namespace

std::string modem_answer_words(std::string_view line) {
  const std::string upper = capitals(trimmed(line));
  for (const NumericAnswer& numeric : kNumericAnswers)
    if (upper == numeric.code) return std::string(numeric.words);
  for (const std::string_view answer : kModemAnswers) {
    if (upper == answer) return upper;
    if (upper.starts_with(answer) && upper.size() > answer.size() && upper[answer.size()] == ' ')
      return text_from_line(upper);
  }
  return {};
}

bool is_modem_answer(std::string_view line) { return !modem_answer_words(line).empty(); }

int modem_commands_in(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  int commands = 0;
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t end = std::min(text.find('|', start), text.size());
    if (!trimmed(text.substr(start, end - start)).empty()) ++commands;
    start = end + 1;
  }
  return commands;
}

std::string read_answer_byte(AnswerReader& reader, char c) {
  if (c != '\r' && c != '\n') {
    if (reader.partial.size() < kLongestLine) reader.partial.push_back(c);
    return {};
  }
  std::string answer = dials_answer(reader, reader.partial);
  reader.partial.clear();
  return answer;
}

std::string take_modem_answer(AnswerReader& reader) {
  std::string latest;
  while (com_rx_waiting() != 0)
    if (std::string answer = read_answer_byte(reader, static_cast<char>(com_read_byte())); !answer.empty())
      latest = std::move(answer);
  return latest;
}
