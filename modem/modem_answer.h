#pragma once
// The result lines a Hayes modem sends with verbose results on ("OK", "BUSY", ...), picked
// out of what the receive buffer holds.
#include <array>
#include <string>
#include <string_view>

inline constexpr std::array<std::string_view, 8> kModemAnswers = {
    "OK", "CONNECT", "BUSY", "NO CARRIER", "NO DIALTONE", "NO ANSWER", "RING", "ERROR"};

// One of the answers, alone or followed by a blank and more ("CONNECT 2400/ARQ").
bool is_modem_answer(std::string_view line);

// The line received so far, kept between calls.
struct AnswerReader {
  std::string partial;
};

// Reads the receive buffer empty; returns the last answer among the lines it completed,
// or "" when none came.
std::string take_modem_answer(AnswerReader& reader);
