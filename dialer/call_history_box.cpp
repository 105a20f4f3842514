/*
 * Finds one directory entry's calls in the log text and shows them a page at a time.
 * show_entry_calls reads the log, gets the entry's numbers and caller test from entry_calls_of,
 * lets calls_of_entry pick the records and turns them into fixed-width lines for CallsBox.
 * CallsBox holds those lines and the index of the top one; a key other than Esc or Enter moves
 * that index, and the box is drawn anew.
 */
#include "dialer/call_history_box.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "contacts/home_region.h"
#include "contacts/numbers_kept.h"
#include "dialer/calls.h"
#include "dialer/number_choice.h"
#include "dialer/shown_name.h"
#include "directory/directory.h"
#include "directory/line_name_and_digits.h"
#include "modem/call_log.h"
#include "platform/host/cell_memory.h"
#include "tui/input.h"
#include "tui/menus.h"

namespace {

constexpr int kBoxRow = 4;
constexpr std::size_t kPageLines = 12;
constexpr std::size_t kLongestTitle = 60;
constexpr const char* kPrompt = "< Up, Down, PgUp, PgDn; Esc closes >";
constexpr const char* kNoCalls = "No calls in telvanto.log";

const char* const log_unreadable_box[] = {
    "< ERROR DETECTED >", " ", "  The call log telvanto.log cannot be read  ", " ", "<Press any key...>", nullptr};

// Hours are not folded into days, so a long sum keeps counting: 3725 gives 01:02:05 and 360000
// gives 100:00:00.
std::string hours_minutes_seconds(long seconds) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text.data();
}

// The cut comes before the padding: with a text longer than width, width - text.size() would wrap
// round to a huge count.
std::string right_aligned(std::string_view text, std::size_t width) {
  text = text.substr(0, width);
  return std::string(width - text.size(), ' ') + std::string(text);
}

std::string left_aligned(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string every_digit(std::string_view line) {
  DialDigits digits{};
  extract_digits(line, digits);
  return digits.data();
}

void report_unreadable_log() {
  RegionHandle box = message_box(9, 15, log_unreadable_box);
  wait_input();
  close_box(std::move(box));
}

// The scrolling box: title, a page of call lines, a blank line, the sum, the prompt.
class CallsBox {
 public:
  CallsBox(std::string title, std::vector<std::string> lines, std::string summary)
      : title_(std::move(title)), lines_(std::move(lines)), summary_(std::move(summary)) {}

  // Until Esc, Enter (the left button) or the right button.
  void run() {
    for (;;) {
      RegionHandle box = draw();
      const KeyCode input = get_input();
      close_box(std::move(box));
      if (input == kEsc || input == kEnter) return;
      scroll(input);
    }
  }

 private:
  // The highest top line that still fills a page: 30 lines give 18; 12 or fewer give 0, so a short
  // list stays put.
  std::size_t last_top() const { return lines_.size() > kPageLines ? lines_.size() - kPageLines : 0; }

  void scroll(KeyCode input) {
    // Signed, so that Up at 0 can give -1 and PgUp at 5 can give -7; the clamp below brings both
    // back to 0. A key not named here leaves the position alone.
    long top = static_cast<long>(top_);
    if (input == kUp) --top;
    else if (input == kDown) ++top;
    else if (input == kPgUp) top -= static_cast<long>(kPageLines);
    else if (input == kPgDn) top += static_cast<long>(kPageLines);
    else if (input == kHome) top = 0;
    else if (input == kEnd) top = static_cast<long>(last_top());
    top_ = static_cast<std::size_t>(std::clamp(top, 0L, static_cast<long>(last_top())));
  }

  RegionHandle draw() const {
    // The list borrows pointers from the members, which must not change until message_box has read
    // it.
    std::vector<const char*> list = {title_.c_str()};
    // The subtraction cannot wrap, as scroll keeps top_ within last_top(). A list of more than 12
    // lines therefore fills every page, and the box keeps its height.
    const std::size_t shown = std::min(kPageLines, lines_.size() - top_);
    for (std::size_t i = 0; i < shown; ++i) list.push_back(lines_[top_ + i].c_str());
    list.push_back(" ");
    list.push_back(summary_.c_str());
    list.push_back(kPrompt);
    list.push_back(nullptr);
    std::size_t widest = 0;
    for (std::size_t i = 0; i + 1 < list.size(); ++i) widest = std::max(widest, std::string_view(list[i]).size());
    // Centres the box, counting 6 columns beyond the text: were the screen 80 columns wide, a
    // widest line of 37 would give (80 - 37 - 6) / 2 + 1 = 19.
    const int column = std::max(1, (kScreenColumns - static_cast<int>(widest) - 6) / 2 + 1);
    return message_box(kBoxRow, column, list.data());
  }

  std::string title_;
  std::vector<std::string> lines_;
  std::string summary_;
  std::size_t top_ = 0;
};

// An entry without a name is titled by its digits.
std::string box_title(std::string_view line) {
  std::string name = shown_name(line);
  if (name.empty()) name = every_digit(line);
  return "< " + name.substr(0, kLongestTitle) + " >";
}

}  // namespace

EntryCalls entry_calls_of(const DirectoryLine& line_entry) {
  const std::string_view line(line_entry.text.data(), kLineWidth);
  EntryCalls entry;
  entry.name = entry_name_in_log(line_entry);
  entry.dialed.push_back(every_digit(line));
  const std::string& region = home_region();
  for (const NumberChoice& choice : number_choices(line, region)) entry.dialed.push_back(choice.digits);
  // The test holds line_entry by reference, so the entry must outlive the returned EntryCalls; the
  // region is copied into it.
  entry.is_caller = [&line_entry, region](std::string_view reported) {
    return entry_holds_number(line_entry, number_key_of(reported, region));
  };
  return entry;
}

// Each field is cut or padded to its width, so every line has 10 + 2 + 11 + 2 + 8 + 4 = 37
// characters and the columns line up. A negative length leaves its field blank, while 0 shows as
// 00:00:00.
std::string call_line(const LoggedCall& call) {
  const std::string length = call.length_seconds < 0 ? "" : hours_minutes_seconds(call.length_seconds);
  return right_aligned(call.date, 10) + "  " + left_aligned(call.start, 11) + "  " + right_aligned(length, 8) +
         (call.incoming ? "  in" : "    ");
}

// Negative lengths are counted as calls but add nothing: lengths 65, -1 and 3600 give "3 calls,
// 01:01:05 in all".
std::string calls_summary(const std::vector<LoggedCall>& calls) {
  long total = 0;
  for (const LoggedCall& call : calls) total += std::max(call.length_seconds, 0);
  const std::string count = std::to_string(calls.size()) + (calls.size() == 1 ? " call" : " calls");
  return count + ", " + hours_minutes_seconds(total) + " in all";
}

void show_entry_calls(const DirectoryLine& line_entry) {
  const std::string_view line(line_entry.text.data(), kLineWidth);
  std::string text;
  if (read_call_log_file(call_log_path().c_str(), text) == LogRead::unreadable) {
    report_unreadable_log();
    return;
  }
  const EntryCalls entry = entry_calls_of(line_entry);
  const std::vector<LoggedCall> calls = calls_of_entry(text, entry);
  std::vector<std::string> lines;
  for (const LoggedCall& call : calls) lines.push_back(call_line(call));
  if (lines.empty()) lines.emplace_back(kNoCalls);
  // The summary is made from calls, not from lines, so it does not matter whether lines is moved
  // from first.
  CallsBox(box_title(line), std::move(lines), calls.empty() ? std::string(" ") : calls_summary(calls)).run();
}
