#pragma once
// One key written to a program in a pseudo-terminal and its answer read: when the first and
// the last byte of the answer came, and how many bytes it took.
#include <chrono>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pty_program.h"

struct KeyAnswer {
  bool answered = false;
  double first_ms = 0;  // from the write of the key to the read of the answer's first byte
  double last_ms = 0;   // ... to the read that returned its last byte
  std::size_t bytes = 0;
  std::string text;  // the answer's bytes
};

// After a random pause of up to 50 ms in which output is read (so the key comes at any moment
// of the program's loop; what came then is added to `stray`), writes the key and reads its
// answer, until the output has been quiet for `quiet` (a program that answers in pieces,
// such as abook after its sort, needs more than the 10 ms that end a frame).
KeyAnswer time_key(PtyProgram& program, std::string_view key, std::mt19937& pauses, std::size_t& stray,
                   std::chrono::milliseconds quiet = std::chrono::milliseconds(10));

// Writes keys that only prepare a measured one, each read until quiet.
void send_quietly(PtyProgram& program, std::string_view keys_one_by_one, std::size_t count = 1);

// The figures of many answers: latencies to the first and the last byte, bytes.
struct AnswerSummary {
  std::vector<double> first_ms, last_ms, bytes;
  int unanswered = 0;
  std::string sample;  // one answer, to show what it holds
  void add(const KeyAnswer& answer);
};

// Where the samples fall into two clusters (a gap between sorted samples wider than a third
// of the median, with at least a tenth of them on each side): a note saying where, or "".
std::string cluster_note(std::vector<double> samples, std::string_view unit);
