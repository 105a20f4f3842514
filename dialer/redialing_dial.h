#pragma once
// A dial that tries again, behind the dialing box: when the modem answers BUSY (or NO
// CARRIER, NO ANSWER, NO DIALTONE) the line is hung up, the box counts down to the next try
// and the same dial command goes out again, up to a number of tries. A key or button stops it.
#include <string>
#include <string_view>

#include "modem/dialing.h"
#include "modem/redial.h"

// The dialing box's lines: title, number, two lines of text, prompt.
inline constexpr const char* dialing_box[] = {
    "< Dialing ......>",     " ",    "Pickup Phone and Press any key", "to disconnect Modem",
    "< Wait for Ring.... >", nullptr};

// Dials `digits` behind the dialing box at row 10, column 23 (with `first_line`, the entry's
// name, on its first line when it is not empty) and waits for a key or button made while the box is up,
// then hangs up; an answer that means try again hangs up and counts down to the next try.
// The last try (the only one when tries is 1) is a dial like any other: its answers only show.
// `take_answer` is called once a pass of every wait: it returns the modem's latest answer,
// or "" when none came. `before_dial` runs before every dial command, the first included, so
// that answers to what came before (the init string, the last try's hang-up) are not taken.
// `online` says whether the modem is online (answered CONNECT), for each hang-up.
struct DialAnswers {
  std::string (*take_answer)();
  void (*before_dial)();
  bool (*online)();
};
void dial_redialing(const ModemSettings& settings, std::string_view digits, std::string_view first_line,
                    const RedialSettings& redial, const DialAnswers& answers);
