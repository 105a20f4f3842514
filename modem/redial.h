#pragma once
// When a dial is tried again: the answers after which the same dial may get through later
// (BUSY, NO CARRIER, NO ANSWER, NO DIALTONE), and how often and how soon it is tried again.
#include <string_view>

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
