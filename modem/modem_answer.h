#pragma once
// The result lines a Hayes modem sends ("OK", "BUSY", "CONNECT 2400/ARQ"; "7" from a modem set
// to numeric results), picked out of what the receive buffer holds.
#include <array>
#include <string>
#include <string_view>

inline constexpr std::array<std::string_view, 12> kModemAnswers = {
    "OK",   "CONNECT",   "RING",         "NO CARRIER", "ERROR",       "NO DIALTONE",
    "BUSY", "NO ANSWER", "NO DIAL TONE", "DELAYED",    "BLACKLISTED", "VOICE"};

struct NumericAnswer {
  std::string_view code;
  std::string_view words;
};
// The numeric result codes (V0) and their words.
inline constexpr std::array<NumericAnswer, 10> kNumericAnswers = {{{"0", "OK"},
                                                                   {"1", "CONNECT"},
                                                                   {"2", "RING"},
                                                                   {"3", "NO CARRIER"},
                                                                   {"4", "ERROR"},
                                                                   {"5", "CONNECT 1200"},
                                                                   {"6", "NO DIALTONE"},
                                                                   {"7", "BUSY"},
                                                                   {"8", "NO ANSWER"},
                                                                   {"10", "CONNECT 2400"}}};

// The answer a line holds in capital words: one of the answers alone or followed by a blank
// and more ("CONNECT 2400/ARQ"), in any case, or a numeric code as its words; "" for none.
std::string modem_answer_words(std::string_view line);
bool is_modem_answer(std::string_view line);

// The number of commands a string sends: one for each carriage return in it ('|' and the
// one sent after it) that ends something other than blanks, each owed an answer by the modem
// (an empty line gets none).
int modem_commands_in(std::string_view text);

// The line received so far, kept between calls; answers still owed to the commands sent
// before the dial (a slow modem's answer to its init string is not the dial's); whether the
// dial was answered CONNECT and the line has not been lost since.
struct AnswerReader {
  std::string partial;
  int owed = 0;
  bool online = false;
};

// Reads the receive buffer empty; returns the last of the dial's answers among the lines it
// completed, or "" when none came. The echo of the dial command means every answer after it
// is the dial's.
std::string take_modem_answer(AnswerReader& reader);
// One received byte read by someone else (the watch for callers): the dial's answer its line
// completes, or "". The answers owed to earlier commands are paid off all the same.
std::string read_answer_byte(AnswerReader& reader, char c);
