/*
 * Measures how a program in a pseudo-terminal answers single keys, and sums up many such answers.
 * send_quietly brings the program to the wanted state, time_key measures one key, and
 * AnswerSummary::add collects the results into sample lists. cluster_note then looks at one such
 * list for two separate groups, which a lone median would hide.
 */
#include "bench/support/key_answer.h"

#include <algorithm>
#include <cstdio>

#include "bench/support/figures.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kQuiet = 10ms;
constexpr auto kAnswerTimeout = 1000ms;
constexpr int kMaxPauseUs = 50000;

double ms_between(PtyClock::time_point from, PtyClock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

KeyAnswer time_key(PtyProgram& program, std::string_view key, std::mt19937& pauses, std::size_t& stray,
                   std::chrono::milliseconds quiet) {
  const std::chrono::microseconds pause(std::uniform_int_distribution<int>(100, kMaxPauseUs)(pauses));
  // Output that arrives before the key is counted as stray and then cleared, so that answer.text
  // holds only what came after the key.
  stray += program.read_for(pause).bytes;
  program.clear_output();
  KeyAnswer answer;
  // Taken before the write, so the latency includes the time the write itself takes.
  const auto sent = PtyClock::now();
  program.send(key);
  ReadResult first;
  // A read may come back without a byte, hence the loop; when no byte arrives within the timeout,
  // the answer is returned with `answered` false.
  while (!first.last_byte && PtyClock::now() - sent < kAnswerTimeout)
    first = program.read_ready(std::chrono::duration_cast<std::chrono::microseconds>(kAnswerTimeout));
  if (!first.last_byte) return answer;
  const ReadResult rest = program.read_until_quiet(quiet, kAnswerTimeout, false);
  answer.answered = true;
  answer.first_ms = ms_between(sent, *first.last_byte);
  // An answer that came whole in the first read leaves `rest` empty, and its last byte is then
  // that of the first read.
  answer.last_ms = ms_between(sent, rest.last_byte ? *rest.last_byte : *first.last_byte);
  answer.bytes = first.bytes + rest.bytes;
  answer.text = program.output();
  return answer;
}

void send_quietly(PtyProgram& program, std::string_view key, std::size_t count) {
  for (std::size_t k = 0; k < count; ++k) {
    program.send(key);
    program.read_until_quiet(kQuiet, kAnswerTimeout);
  }
  program.clear_output();
}

void AnswerSummary::add(const KeyAnswer& answer) {
  // Unanswered keys are only counted, since their zero latencies would pull the figures down. The
  // three lists grow together, so one index means the same answer in each.
  if (!answer.answered) {
    ++unanswered;
    return;
  }
  first_ms.push_back(answer.first_ms);
  last_ms.push_back(answer.last_ms);
  bytes.push_back(static_cast<double>(answer.bytes));
  if (sample.empty()) sample = answer.text;
}

std::string cluster_note(std::vector<double> samples, std::string_view unit) {
  if (samples.size() < 10) return "";
  std::sort(samples.begin(), samples.end());
  const double median = quantile(samples, 0.5);
  // At least 1, because fewer than 10 samples were turned away above; samples[k - 1] below is
  // therefore always valid. With 20 samples, k runs from 2 to 17.
  const std::size_t least_side = samples.size() / 10;
  std::size_t widest = 0;
  double widest_gap = 0;
  for (std::size_t k = least_side; k + least_side < samples.size(); ++k) {
    const double gap = samples[k] - samples[k - 1];
    if (gap > widest_gap) {
      widest_gap = gap;
      widest = k;
    }
  }
  // `widest` stays 0 when no gap in that range is above zero. With a median of 3 ms, the gap must
  // exceed 1 ms to count as a split.
  if (widest == 0 || widest_gap <= median / 3) return "";
  const std::vector<double> low(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(widest));
  const std::vector<double> high(samples.begin() + static_cast<std::ptrdiff_t>(widest), samples.end());
  char note[160];
  std::snprintf(note, sizeof note, "two clusters: %zu around %.3f %.*s, %zu around %.3f %.*s", low.size(),
                quantile(low, 0.5), static_cast<int>(unit.size()), unit.data(), high.size(), quantile(high, 0.5),
                static_cast<int>(unit.size()), unit.data());
  return note;
}
