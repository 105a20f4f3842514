#pragma once
// A dial that tries again: when the modem answers BUSY (or NO CARRIER, NO ANSWER,
// NO DIALTONE) the line is hung up, the dialing box counts down to the next try and the
// same dial command goes out again, up to a number of tries. A key or button stops it.
#include <string>
#include <string_view>

#include "modem/dialing.h"

inline constexpr const char* kRedialDelayVariable = "TELVANTO_REDIAL_DELAY";
inline constexpr const char* kRedialTriesVariable = "TELVANTO_REDIAL_TRIES";

struct RedialSettings {
  int delay_seconds = 10;  // 1 to 600
  int tries = 5;           // dials in all, the first included: 1 to 99 (1 never redials)
};

// The settings from TELVANTO_REDIAL_DELAY and TELVANTO_REDIAL_TRIES; a value that is unset,
// not a whole number or out of range gives the default.
RedialSettings redial_settings_from_environment();

// An answer after which the same dial may get through later.
bool answer_means_try_again(std::string_view answer);

// Dials `digits` behind the dialing box at row 10, column 23 (with `shown_number` on its
// first line when it is not empty) and waits for a key or button made while the box is up,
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
void dial_redialing(const ModemSettings& settings, std::string_view digits, std::string_view shown_number,
                    const RedialSettings& redial, const DialAnswers& answers);
