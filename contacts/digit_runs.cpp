#include "contacts/digit_runs.h"

#include <array>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_separator(char c) { return c == ' ' || c == '(' || c == ')' || c == '-' || c == '.' || c == '/'; }

// A run starts at a digit, or at a plus or bracket right before one.
bool starts_run(std::string_view text, std::size_t at) {
  if (is_digit(text[at])) return true;
  if (text[at] != '+' && text[at] != '(') return false;
  return at + 1 < text.size() && is_digit(text[at + 1]);
}

// The counts of digits in the groups of a text of digits and one kind of mark between them.
std::vector<std::size_t> groups_of(std::string_view run, char mark) {
  std::vector<std::size_t> groups{0};
  for (const char c : run) {
    if (c == mark) groups.push_back(0);
    else if (is_digit(c)) ++groups.back();
    else return {};
  }
  return groups;
}

}  // namespace

std::vector<DigitRun> digit_runs(std::string_view text, bool columns_apart) {
  std::vector<DigitRun> runs;
  std::size_t at = 0;
  while (at < text.size()) {
    if (!starts_run(text, at)) {
      ++at;
      continue;
    }
    DigitRun run;
    run.start = at;
    if (!is_digit(text[at])) ++at;  // the plus or bracket
    for (; at < text.size(); ++at) {
      const char c = text[at];
      if (is_digit(c)) {
        run.digits += c;
        run.end = at + 1;
      } else if (!is_separator(c) || (columns_apart && c == ' ' && at + 1 < text.size() && text[at + 1] == ' ')) {
        break;
      }
    }
    runs.push_back(std::move(run));
  }
  return runs;
}

bool looks_like_date(std::string_view run) {
  for (const char mark : {'.', '/', '-'}) {
    const std::vector<std::size_t> groups = groups_of(run, mark);
    if (groups.size() != 3) continue;
    const bool day_first =
        groups[0] >= 1 && groups[0] <= 2 && groups[1] >= 1 && groups[1] <= 2 && (groups[2] == 2 || groups[2] == 4);
    const bool year_first = groups[0] == 4 && groups[1] == 2 && groups[2] == 2;
    if (day_first || year_first) return true;
  }
  return false;
}
