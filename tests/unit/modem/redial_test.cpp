// Which answers make the dialer try again, and the redial settings from the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "modem/redial.h"

namespace {

// Checks two separate parts of redialing: which modem answers call for another try, and how the
// delay and the number of tries are read from environment variables. The second test sets both
// variables before each read, through a helper that unsets them at the end.
TEST(Redial, AnswersThatMeanTryAgain) {
  struct Case {
    const char* answer;
    bool again;
  };
  // A word must end where the answer does or at a blank: "BUSY 2" counts, "BUSYNESS" does not.
  for (const Case& c :
       {Case{"BUSY", true}, Case{"busy", true}, Case{"NO CARRIER", true}, Case{"NO ANSWER", true},
        Case{"NO DIALTONE", true}, Case{"NO DIAL TONE", true}, Case{"BUSY 2", true}, Case{"7", true}, Case{"8", true},
        Case{"1", false}, Case{"CONNECT 2400", false}, Case{"OK", false}, Case{"RING", false}, Case{"ERROR", false},
        Case{"BUSYNESS", false}, Case{"", false}, Case{"NO", false}})
    EXPECT_EQ(answer_means_try_again(c.answer), c.again) << c.answer;
}

// Restores the variables a test changed.
class Environment {
 public:
  ~Environment() {
    ::unsetenv(kRedialDelayVariable);
    ::unsetenv(kRedialTriesVariable);
  }
  void set(const char* delay, const char* tries) {
    const auto put = [](const char* name, const char* value) {
      // A null pointer unsets the variable, while "" leaves it set but empty; the table has both.
      if (value == nullptr) ::unsetenv(name);
      else ::setenv(name, value, 1);
    };
    put(kRedialDelayVariable, delay);
    put(kRedialTriesVariable, tries);
  }
};

TEST(Redial, SettingsFromTheEnvironment) {
  struct Case {
    const char* delay;
    const char* tries;
    int expected_delay, expected_tries;
  };
  Environment environment;
  // Delays from 1 to 600 and tries from 1 to 99 hold. A value outside is not clamped but replaced
  // by the default, so 601 gives 10. Each variable falls back alone: " 7" reads as 7, while "3 "
  // with its trailing blank gives 5.
  for (const Case& c : {Case{nullptr, nullptr, 10, 5}, Case{"3", "2", 3, 2}, Case{"600", "99", 600, 99},
                        Case{"1", "1", 1, 1}, Case{"0", "0", 10, 5}, Case{"601", "100", 10, 5}, Case{"-5", "-1", 10, 5},
                        Case{"5s", "2x", 10, 5}, Case{"", "", 10, 5}, Case{" 7", "3 ", 7, 5}}) {
    environment.set(c.delay, c.tries);
    const RedialSettings settings = redial_settings_from_environment();
    EXPECT_EQ(settings.delay_seconds, c.expected_delay) << (c.delay ? c.delay : "unset");
    EXPECT_EQ(settings.tries, c.expected_tries) << (c.tries ? c.tries : "unset");
  }
}

}  // namespace
