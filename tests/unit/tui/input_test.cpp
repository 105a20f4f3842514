// Key and mouse input against a scripted mouse driver: thresholds, the order of the tests in
// a polling pass, press counts cleared at the start of a call, the one driver test per run.
// Then the mouse wrappers over the headless driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/pc/key_services.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/mouse_driver.h"
#include "tui/input.h"
#include "tui/mouse.h"
#include "tui/screen.h"

namespace {

// Pushed by the script once it has run out: "nothing the mouse did gave a code".
constexpr KeyCode kNothing = 0xFE00;

// What the driver gathered in the time before one polling pass's queries.
struct Pass {
  int horizontal = 0, vertical = 0;
  int left = 0, right = 0;
};

// A scripted driver. A call starts by clearing both press counts (those answers come from
// the presses made before the call); the first other query opens pass 1, and each time that
// kind of query comes again the next pass opens. Every query is logged: R reset, M motion,
// l and r the press counts.
struct ScriptedMouse {
  bool present = true;
  int before_left = 0, before_right = 0;
  std::vector<Pass> passes;
  std::string log;

  int clears_left = 0;
  char opener = 0;
  std::size_t next = 0;
  int motion_x = 0, motion_y = 0, left = 0, right = 0;
  bool ran_out = false;
  int queries = 0;  // in this call; a runaway loop is stopped with the sentinel

  void begin_call(std::vector<Pass> script, int pressed_left = 0, int pressed_right = 0) {
    passes = std::move(script);
    before_left = pressed_left;
    before_right = pressed_right;
    clears_left = 2;
    opener = 0;
    next = 0;
    ran_out = false;
    queries = 0;
    left = right = 0;
  }

  void query(char kind) {
    log += kind;
    if (++queries > 1000) keyboard_push({0, static_cast<std::uint8_t>(kNothing >> 8)});
    if (clears_left > 0) return;
    if (opener == 0) opener = kind;
    if (kind != opener) return;
    if (next < passes.size()) {
      const Pass& pass = passes[next++];
      motion_x += pass.horizontal;
      motion_y += pass.vertical;
      left += pass.left;
      right += pass.right;
    } else if (!ran_out) {
      ran_out = true;
      keyboard_push({0, static_cast<std::uint8_t>(kNothing >> 8)});
    }
  }
};

ScriptedMouse script;

void scripted_reset(std::int16_t& status, std::int16_t& buttons) {
  script.log += 'R';
  status = script.present ? -1 : 0;
  buttons = 2;
}

void scripted_presses(std::int16_t button, std::int16_t& down, std::int16_t& count, std::int16_t& column,
                      std::int16_t& row) {
  script.query(button == 0 ? 'l' : 'r');
  down = column = row = 0;
  int& pending = script.clears_left > 0 ? (button == 0 ? script.before_left : script.before_right)
                                        : (button == 0 ? script.left : script.right);
  if (script.clears_left > 0) --script.clears_left;
  count = static_cast<std::int16_t>(pending);
  pending = 0;
}

void scripted_motion(std::int16_t& horizontal, std::int16_t& vertical) {
  script.query('M');
  horizontal = static_cast<std::int16_t>(script.motion_x);
  vertical = static_cast<std::int16_t>(script.motion_y);
  script.motion_x = script.motion_y = 0;
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void TearDown() override { input_reset(); }

  // A fresh run: no key typed, the driver not tested yet, the script empty.
  void start() {
    headless_install();
    input_reset();
    input_use_mouse({scripted_reset, scripted_presses, scripted_motion});
    script = ScriptedMouse{};
  }

  // The first call of the run tests for the driver; get it out of the way.
  void driver_tested(bool present = true) {
    script.present = present;
    script.begin_call({});
    keyboard_push(pc_key('w'));
    ASSERT_EQ(get_input(), 'w');
    keyboard_clear();
    script.log.clear();
  }
};

struct InputCase {
  const char* name;
  std::vector<Pass> passes;
  KeyCode expected;
  int before_left = 0, before_right = 0;
  bool key_waiting = false;  // 'k' typed before the call
};

TEST_F(InputTest, GetInputThresholdsAndOrder) {
  const std::vector<InputCase> cases = {
      {"31 right and 21 down in one pass", {{31, 21}}, kRight},
      {"exactly 30 right is nothing yet", {{30, 0}}, kNothing},
      {"31 left", {{-31, 0}}, kLeft},
      {"exactly 30 left is nothing yet", {{-30, 0}}, kNothing},
      {"21 down", {{0, 21}}, kDown},
      {"exactly 20 down is nothing yet", {{0, 20}}, kNothing},
      {"21 up", {{0, -21}}, kUp},
      {"exactly 20 up is nothing yet", {{0, -20}}, kNothing},
      {"horizontal before vertical", {{-31, -40}}, kLeft},
      {"vertical when horizontal stays within", {{30, -21}}, kUp},
      {"four passes of 10 right", {{10, 0}, {10, 0}, {10, 0}, {10, 0}}, kRight},
      {"three passes of 10 right", {{10, 0}, {10, 0}, {10, 0}}, kNothing},
      {"motion back and forth sums", {{25, 0}, {-20, 0}, {25, 0}}, kNothing},
      {"two passes of 11 down", {{0, 11}, {0, 11}}, kDown},
      {"a press beats the motion that came with it", {{31, 0, 1, 1}}, kEnter},
      {"left before right", {{0, 0, 1, 1}}, kEnter},
      {"right button", {{0, 0, 0, 1}}, kEsc},
      {"a press in a later pass", {{5, 0}, {0, 0, 0, 2}}, kEsc},
      {"presses before the call are ignored", {}, kNothing, 1, 1},
      {"buttons before a waiting key", {{0, 0, 1, 0}}, kEnter, 0, 0, true},
      {"motion before a waiting key", {{0, -21}}, kUp, 0, 0, true},
      {"a waiting key when the mouse is quiet", {{29, 19}}, 'k', 0, 0, true},
  };
  for (const InputCase& c : cases) {
    start();
    driver_tested();
    if (c.key_waiting) keyboard_push(pc_key('k'));
    script.begin_call(c.passes, c.before_left, c.before_right);
    EXPECT_EQ(get_input(), c.expected) << c.name;
    if (c.key_waiting && c.expected != 'k') {
      ASSERT_TRUE(dos_key_waiting()) << c.name << ": the key stays waiting";
      EXPECT_EQ(read_key(), 'k') << c.name;
    }
  }
}

TEST_F(InputTest, WaitInputIgnoresMotion) {
  const std::vector<InputCase> cases = {
      {"motion is ignored", {{100, 100}, {-100, -100}}, kNothing},
      {"left button", {{50, 0, 1, 0}}, kEnter},
      {"right button", {{0, 0, 0, 1}}, kEsc},
      {"both buttons", {{0, 0, 1, 1}}, kEnter},
      {"presses before the call are ignored", {}, kNothing, 2, 1},
      {"buttons before a waiting key", {{0, 0, 0, 1}}, kEsc, 0, 0, true},
  };
  for (const InputCase& c : cases) {
    start();
    driver_tested();
    if (c.key_waiting) keyboard_push(pc_key('k'));
    script.begin_call(c.passes, c.before_left, c.before_right);
    EXPECT_EQ(wait_input(), c.expected) << c.name;
    EXPECT_EQ(script.log.find('M'), std::string::npos) << c.name;
  }
}

TEST_F(InputTest, EachCallClearsPressesFirstAndTestsEveryPassInOrder) {
  driver_tested();
  script.begin_call({{}, {0, 0, 0, 1}});
  EXPECT_EQ(get_input(), kEsc);
  EXPECT_EQ(script.log,
            "lr"
            "Mlr"
            "Mlr");
  script.log.clear();
  script.begin_call({{}, {0, 0, 1, 0}});
  EXPECT_EQ(wait_input(), kEnter);
  EXPECT_EQ(script.log,
            "lr"
            "lr"
            "l");
}

TEST_F(InputTest, LeftoverMotionIsDroppedButUnqueriedMotionCarriesOver) {
  driver_tested();
  script.begin_call({{31, 21}});
  EXPECT_EQ(get_input(), kRight);
  script.begin_call({{0, 0}});
  EXPECT_EQ(get_input(), kNothing) << "the 21 down went with the call that returned Right";
  script.motion_y = 21;  // gathered by the driver between calls
  script.begin_call({{0, 0}});
  EXPECT_EQ(get_input(), kDown);
}

TEST_F(InputTest, FirstCallTestsForTheDriverOnce) {
  keyboard_push(pc_key('a'));
  script.begin_call({{40, 0}});
  EXPECT_EQ(get_input(), 'a') << "no mouse test in the pass that resets the driver";
  EXPECT_EQ(script.log, "lrR");
  script.begin_call({});
  EXPECT_EQ(wait_input(), kNothing);
  script.begin_call({{31, 0}});
  EXPECT_EQ(get_input(), kRight);
  EXPECT_EQ(std::count(script.log.begin(), script.log.end(), 'R'), 1);
}

TEST_F(InputTest, WithoutADriverOnlyKeysCount) {
  script.present = false;
  keyboard_push(pc_key('a'));
  script.begin_call({});
  EXPECT_EQ(get_input(), 'a');
  script.log.clear();
  keyboard_push(pc_key('b'));
  keyboard_push(pc_key('c'));
  script.begin_call({{99, 99, 1, 1}});
  EXPECT_EQ(get_input(), 'b');
  EXPECT_EQ(wait_input(), 'c');
  EXPECT_EQ(script.log,
            "lr"
            "lr")
      << "only the press clearing, which is harmless without a driver";
}

TEST_F(InputTest, ReadKeyGivesExtendedKeysTheirScanCode) {
  const std::pair<PcKey, KeyCode> cases[] = {
      {{0, 0x3B}, 0x3B00},  // F1
      {{0, 0x2D}, 0x2D00},  // Alt-X
      {{0xE0, 0}, 0x00E0},  // typed with Alt and the keypad
      {{'q', 0x10}, 'q'},
  };
  for (const auto& [key, code] : cases) {
    keyboard_push(key);
    EXPECT_EQ(read_key(), code);
  }
  driver_tested(false);
  keyboard_push({0, 0x3B});
  script.begin_call({});
  EXPECT_EQ(get_input(), 0x3B00);
}

// The real wrappers over the headless driver.
class MouseServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_install();
    input_reset();
    ASSERT_EQ(set_video_mode(3), 25);
  }
  void TearDown() override { input_reset(); }
};

TEST_F(MouseServicesTest, ResetPressesStateAndMotion) {
  std::int16_t status = 0, buttons = 0, down = 0, count = 0, column = 0, row = 0;
  mouse_reset(status, buttons);
  EXPECT_NE(status, 0);
  EXPECT_EQ(buttons, 2);

  mouse_driver_report({MouseReport::Kind::Motion, 0, 10, 5});
  mouse_driver_report({MouseReport::Kind::Motion, 0, 11, 6});
  mouse_driver_report({MouseReport::Kind::Press, 1, 11, 6});
  mouse_get_state(buttons, column, row);
  EXPECT_EQ(buttons, 2);  // right down
  EXPECT_EQ(column, 80);
  EXPECT_EQ(row, 40);
  mouse_get_presses(1, down, count, column, row);
  EXPECT_EQ(down, 2);
  EXPECT_EQ(count, 1);
  mouse_get_presses(0, down, count, column, row);
  EXPECT_EQ(down, 0);
  EXPECT_EQ(count, 0);
  std::int16_t horizontal = 0, vertical = 0;
  mouse_get_motion(horizontal, vertical);
  EXPECT_EQ(horizontal, 8);
  EXPECT_EQ(vertical, 24);

  double version = 0;
  std::int16_t type = 0, line = 0;
  mouse_get_version(version, type, line);
  EXPECT_DOUBLE_EQ(version, 6.26);
  EXPECT_EQ(type, 4);
}

TEST_F(MouseServicesTest, WithoutADriverEveryServiceReportsNothing) {
  headless_install({.mouse = false});
  ASSERT_EQ(set_video_mode(3), 25);
  std::int16_t status = 1, buttons = 1, down = 1, count = 1, column = 1, row = 1;
  mouse_reset(status, buttons);
  EXPECT_EQ(status, 0);
  mouse_get_state(buttons, column, row);
  EXPECT_EQ(buttons, 0);
  mouse_get_presses(0, down, count, column, row);
  EXPECT_EQ(count, 0);
  std::int16_t horizontal = 1, vertical = 1;
  mouse_get_motion(horizontal, vertical);
  EXPECT_EQ(horizontal, 0);
  EXPECT_EQ(vertical, 0);
}

TEST_F(MouseServicesTest, RateCodesAndBcd) {
  const std::pair<std::int16_t, std::int16_t> rates[] = {{0, 0},  {1, 1},   {30, 1},  {31, 2}, {50, 2},
                                                         {51, 3}, {100, 3}, {101, 4}, {-5, 0}};
  for (const auto& [rate, code] : rates) EXPECT_EQ(mouse_rate_code(rate), code) << rate;
  EXPECT_EQ(mouse_bcd(0x26), 26);
  EXPECT_EQ(mouse_bcd(0x09), 9);
}

// Through the real driver: motion gathered before the call comes first; presses made before
// the call do not count, and a waiting key is returned.
TEST_F(MouseServicesTest, GetInputOverTheDriver) {
  keyboard_push({'x', 0});
  ASSERT_EQ(get_input(), 'x');  // the driver test
  mouse_driver_report({MouseReport::Kind::Motion, 0, 10, 5});
  mouse_driver_report({MouseReport::Kind::Motion, 0, 10, 6});
  EXPECT_EQ(get_input(), kDown);
  mouse_driver_report({MouseReport::Kind::Press, 0, 10, 6});
  mouse_driver_report({MouseReport::Kind::Release, 0, 10, 6});
  keyboard_push({'k', 0});
  EXPECT_EQ(get_input(), 'k');
}

// A press that comes with the pointer somewhere new (terminals that report buttons only, a
// pointer back in the window elsewhere, a move and a click in one read) is Enter at once,
// at its own place; the way there moves nothing, before the click or after it.
TEST_F(MouseServicesTest, AClickSomewhereNewIsEnterAtItsPlace) {
  struct Case {
    const char* what;
    int from_column, from_row, column, row;
  };
  const Case cases[] = {
      {"three rows down", 10, 5, 10, 8},
      {"two rows up", 10, 8, 10, 6},
      {"eight columns right", 10, 5, 18, 5},
      {"in place", 10, 5, 10, 5},
  };
  keyboard_push({'x', 0});
  ASSERT_EQ(get_input(), 'x');  // the driver test
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mouse_driver_report({MouseReport::Kind::Motion, 0, c.from_column, c.from_row});
    std::int16_t horizontal = 0, vertical = 0;
    mouse_get_motion(horizontal, vertical);  // forget the motion to the starting place
    const std::string at = std::to_string(c.column) + ";" + std::to_string(c.row);
    headless_type("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
    EXPECT_EQ(get_input(), kEnter);
    const InputClick click = last_input_click();
    EXPECT_TRUE(click.made);
    EXPECT_EQ(click.row, c.row);
    EXPECT_EQ(click.column, c.column);
    mouse_get_motion(horizontal, vertical);
    EXPECT_EQ(horizontal, 0) << "no motion is left over";
    EXPECT_EQ(vertical, 0);
  }
  keyboard_push({'k', 0});
  EXPECT_EQ(get_input(), 'k');
  EXPECT_FALSE(last_input_click().made) << "a key is no click";
}

// A press beyond the 80x25 screen of a larger terminal is on nothing: it does not count.
TEST_F(MouseServicesTest, APressOutsideTheScreenDoesNotCount) {
  keyboard_push({'x', 0});
  ASSERT_EQ(get_input(), 'x');  // the driver test
  headless_type("\x1b[<0;81;5M\x1b[<0;81;5m\x1b[<2;10;26M\x1b[<2;10;26mk");
  EXPECT_EQ(get_input(), 'k');
}

// wait_input does not look at motion: the click counts without the way there.
TEST_F(MouseServicesTest, WaitInputTakesAClickSomewhereNewAtOnce) {
  keyboard_push({'x', 0});
  ASSERT_EQ(wait_input(), 'x');  // the driver test
  mouse_driver_report({MouseReport::Kind::Motion, 0, 10, 5});
  headless_type("\x1b[<2;30;20M\x1b[<2;30;20m");
  EXPECT_EQ(wait_input(), kEsc);
  EXPECT_EQ(last_input_click().row, 20);
}

// A release lost with the focus: focus out releases every button; without it, a key typed
// while both buttons have seemed held for over a second releases them.
TEST_F(MouseServicesTest, ButtonsHeldWithoutReleaseAreLetGo) {
  const auto both_held = [] {
    std::int16_t buttons = 0, column = 0, row = 0;
    mouse_get_state(buttons, column, row);
    return (buttons & 3) == 3;
  };
  std::int16_t status = 0, buttons = 0;
  mouse_reset(status, buttons);
  headless_allow_idle(true);
  mouse_driver_report({MouseReport::Kind::Press, 0, 10, 5});
  mouse_driver_report({MouseReport::Kind::Press, 1, 10, 5});
  ASSERT_TRUE(both_held());
  mouse_driver_report({MouseReport::Kind::FocusOut, -1, 0, 0});
  EXPECT_FALSE(both_held());

  mouse_driver_report({MouseReport::Kind::Press, 0, 10, 5});
  mouse_driver_report({MouseReport::Kind::Press, 1, 10, 5});
  headless_advance_ms(900);
  mouse_driver_key_typed();
  EXPECT_TRUE(both_held()) << "within the second the chord is held";
  headless_advance_ms(200);
  mouse_driver_key_typed();
  EXPECT_FALSE(both_held());
}

// While the terminal is too small, keys and clicks never reach the program.
TEST_F(MouseServicesTest, NothingActsWhileTheTerminalIsTooSmall) {
  keyboard_push({'x', 0});
  ASSERT_EQ(get_input(), 'x');  // the driver test
  headless_set_too_small(true);
  headless_type("q\x1b[<0;10;5M\x1b[<0;10;5m");
  headless_then([] { headless_set_too_small(false); });
  headless_type("k");
  EXPECT_EQ(get_input(), 'k');
}
}  // namespace
