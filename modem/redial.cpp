/*
 * Reads the redial limits from the environment and decides whether a modem's answer is worth
 * another dial; the two share no state.
 */
#include "modem/redial.h"

#include <array>
#include <cstdlib>
#include <string>

#include "modem/modem_answer.h"

namespace {

constexpr int kLongestDelay = 600;
constexpr int kMostTries = 99;
constexpr std::array<std::string_view, 5> kTryAgainAnswers = {"BUSY", "NO CARRIER", "NO ANSWER", "NO DIALTONE",
                                                              "NO DIAL TONE"};

int setting(const char* variable, int fallback, int highest) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return fallback;
  char* end = nullptr;
  const long number = std::strtol(value, &end, 10);
  // A number too large for long comes back as LONG_MAX, so the range check catches it; "10s" stops
  // at the s and gives the fallback.
  if (*end != '\0' || number < 1 || number > highest) return fallback;
  return static_cast<int>(number);
}

}  // namespace

RedialSettings redial_settings_from_environment() {
  const RedialSettings defaults;
  return RedialSettings{.delay_seconds = setting(kRedialDelayVariable, defaults.delay_seconds, kLongestDelay),
                        .tries = setting(kRedialTriesVariable, defaults.tries, kMostTries)};
}

bool answer_means_try_again(std::string_view answer) {
  const std::string word = modem_answer_words(answer);
  // The space test keeps to whole words: "BUSY 1" matches BUSY, "BUSYING" does not.
  for (const std::string_view known : kTryAgainAnswers)
    if (word == known || (word.starts_with(known) && word[known.size()] == ' ')) return true;
  return false;
}
