// The PC stand-in: teletype output into the cells, the key queue's DOS and BIOS reads,
// the mouse driver's counts, and frames going out only when the cells changed.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/pc/clock.h"
#include "platform/pc/console.h"
#include "platform/pc/key_services.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/mouse_driver.h"
#include "platform/pc/pump.h"
#include "platform/pc/video.h"

namespace {

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_install();
    ASSERT_EQ(video_set_mode(3), 25);
  }
};

MouseRegs call(std::int16_t service, std::int16_t bx = 0) {
  MouseRegs regs;
  regs.ax = service;
  regs.bx = bx;
  mouse_driver_call(regs);
  return regs;
}

MouseReport at(MouseReport::Kind kind, int column, int row, int button = 0) {
  return MouseReport{kind, button, column, row};
}

TEST_F(PlatformTest, ModeSetClearsCellsAndHomesCursor) {
  video_cells()[0] = 'X';
  video_set_cursor(5, 5);
  ASSERT_EQ(video_set_mode(3), 25);
  EXPECT_EQ(headless_char(1, 1), ' ');
  EXPECT_EQ(headless_attr(1, 1), 0x07);
  EXPECT_EQ(video_cursor_row(), 1);
  EXPECT_EQ(video_bios_mode(), 3);
  EXPECT_EQ(video_bios_columns(), 80);
}

TEST_F(PlatformTest, ModesThatCannotBeShownReportZero) {
  headless_install({.colour = false, .mono = true});
  EXPECT_EQ(video_set_mode(3), 0);
  EXPECT_EQ(video_set_mode(2), 25);
  EXPECT_EQ(video_bios_mode(), 2);
  headless_install({.colour = false, .mono = false});
  EXPECT_EQ(video_set_mode(2), 0);
  EXPECT_FALSE(video_owns_terminal());
  EXPECT_EQ(video_set_mode(7), 0);
}

TEST_F(PlatformTest, ConsoleOutsideVideoModeGoesToStdout) {
  video_set_mode(-1);
  console_write("Can't open file\n");
  EXPECT_EQ(headless_stdout(), "Can't open file\n");
}

TEST_F(PlatformTest, ConsoleInVideoModeIsATeletypeIntoTheCells) {
  video_cells()[1] = 0x1E;  // the teletype keeps the cell's attribute
  console_write("ab\rc\nd\a");
  EXPECT_EQ(headless_row(1).substr(0, 2), "cb");
  EXPECT_EQ(headless_attr(1, 1), 0x1E);
  EXPECT_EQ(headless_row(2).substr(0, 1), "d");
  EXPECT_EQ(headless_bells(), 1);
  EXPECT_TRUE(headless_stdout().empty());
  video_set_cursor(25, 80);
  console_write("Z!");  // column 80 of row 25 wraps and scrolls the screen up
  EXPECT_EQ(headless_char(24, 80), 'Z');
  EXPECT_EQ(headless_char(25, 1), '!');
  EXPECT_EQ(headless_row(1).substr(0, 1), "d");
}

TEST_F(PlatformTest, ExtendedKeyReadsAsZeroThenScanCode) {
  keyboard_push({0, 0x3B});
  keyboard_push({'a', 0x1E});
  ASSERT_TRUE(dos_key_waiting());
  ASSERT_TRUE(dos_key_waiting());  // asking does not consume
  EXPECT_EQ(dos_read_char(), 0);
  EXPECT_TRUE(dos_key_waiting());
  EXPECT_EQ(dos_read_char(), 0x3B);
  EXPECT_EQ(bios_read_key(), 0x1E61);
  headless_allow_idle(true);
  EXPECT_FALSE(dos_key_waiting());
  EXPECT_FALSE(bios_key_waiting());
}

TEST_F(PlatformTest, TerminalBytesArriveWhenTheProgramWaits) {
  headless_type("\x1b[B");
  headless_type("x");
  EXPECT_EQ(dos_read_char(), 0);
  EXPECT_EQ(dos_read_char(), 0x50);
  EXPECT_EQ(dos_read_char(), 'x');
}

TEST_F(PlatformTest, LoneEscIsAKeyOnceItsWaitRunsOut) {
  headless_type("\x1b");
  headless_type("q");  // comes 40 ms later: not Alt-Q
  EXPECT_EQ(dos_read_char(), 27);
  EXPECT_EQ(dos_read_char(), 'q');
}

// Waiting for a key costs nothing while only input can change the screen: the wait has no
// limit. It has one where something changes by time, and wakes no sooner than that.
TEST_F(PlatformTest, AWaitForAKeyHasALimitOnlyWhereTheScreenChangesByTime) {
  struct Case {
    const char* name;
    void (*before)();
    int shortest_ms, longest_ms;  // -1, -1: no limit
  };
  const Case cases[] = {
      {"nothing pending", [] {}, -1, -1},
      {"a lone Esc waits for the rest of a sequence", [] { headless_type("\x1b"); }, 1, 25},
      {"a click somewhere new is taken at its place: nothing is left to hand out",
       [] {
         mouse_driver_report(at(MouseReport::Kind::Motion, 10, 10));
         headless_mouse(at(MouseReport::Kind::Press, 40, 20));
       },
       -1, -1},
  };
  for (const Case& c : cases) {
    headless_install();
    ASSERT_EQ(video_set_mode(3), 25);
    headless_advance_ms(1234);
    c.before();
    dos_key_waiting();  // takes in what the case scripted
    dos_key_waiting();
    const int limit = headless_last_wait_ms();
    if (c.longest_ms < 0) {
      EXPECT_EQ(limit, -1) << c.name;
    } else {
      EXPECT_GE(limit, c.shortest_ms) << c.name;
      EXPECT_LE(limit, c.longest_ms) << c.name;
    }
  }
}

// A clock on the screen is shown anew once a second, and no more often.
TEST_F(PlatformTest, AfterTheTimeOfDayWasReadAWaitForAKeyEndsWhenTheSecondChanges) {
  headless_advance_ms(1234);
  const LocalTime before = clock_local_time();
  EXPECT_FALSE(dos_key_waiting());
  EXPECT_GT(headless_last_wait_ms(), 0);
  const LocalTime after = clock_local_time();
  EXPECT_EQ(after.second, before.second + 1);
  EXPECT_LT(after.hundredths, 5);
  dos_key_waiting();
  dos_key_waiting();  // the clock was not read again: nothing changes by time
  EXPECT_EQ(headless_last_wait_ms(), -1);
}

TEST_F(PlatformTest, MouseMotionCountsEightPerColumnAndTwentyFourPerRow) {
  call(0);
  mouse_driver_report(at(MouseReport::Kind::Motion, 10, 10));
  mouse_driver_report(at(MouseReport::Kind::Motion, 14, 9));
  mouse_driver_report(at(MouseReport::Kind::WheelDown, 14, 9));
  mouse_driver_report(at(MouseReport::Kind::WheelDown, 14, 9));
  const MouseRegs motion = call(11);
  EXPECT_EQ(motion.cx, 32);
  EXPECT_EQ(motion.dx, -24 + 24) << "the way there and the first notch";
  headless_allow_idle(true);
  const MouseRegs second = call(11);  // each query gives one notch more
  EXPECT_EQ(second.cx, 0);
  EXPECT_EQ(second.dx, 24);
  const MouseRegs again = call(11);  // the query cleared the counts
  EXPECT_EQ(again.cx, 0);
  EXPECT_EQ(again.dx, 0);
}

TEST_F(PlatformTest, PressCountsClearOnQueryAndStateShowsButtonsHeld) {
  headless_allow_idle(true);
  call(0);
  mouse_driver_report(at(MouseReport::Kind::Press, 3, 2, 0));
  mouse_driver_report(at(MouseReport::Kind::Press, 3, 2, 1));
  EXPECT_EQ(call(3).bx, 3);  // both held
  const MouseRegs left = call(5, 0);
  EXPECT_EQ(left.bx, 1);
  EXPECT_EQ(left.cx, 16);
  EXPECT_EQ(left.dx, 8);
  EXPECT_EQ(call(5, 0).bx, 0);
  mouse_driver_report(at(MouseReport::Kind::Release, 3, 2, -1));  // X10: every button up
  EXPECT_EQ(call(3).bx, 0);
  EXPECT_EQ(call(6, 1).bx, 1);
  EXPECT_EQ(call(5, 1).bx, 1);
}

TEST_F(PlatformTest, WithoutAMouseEveryServiceReportsNothing) {
  headless_install({.mouse = false});
  ASSERT_EQ(video_set_mode(3), 25);
  headless_allow_idle(true);
  mouse_driver_report(at(MouseReport::Kind::Press, 3, 2, 0));
  EXPECT_EQ(call(0).ax, 0);
  EXPECT_EQ(call(3).bx, 0);
  EXPECT_EQ(call(5, 0).bx, 0);
  EXPECT_EQ(call(11).dx, 0);
}

TEST_F(PlatformTest, FramesGoOutOnlyWhenTheCellsChanged) {
  pump_flush_frame();
  const int frames = headless_frames();
  pump_flush_frame();
  EXPECT_EQ(headless_frames(), frames);
  video_cells()[10] = 'A';
  pump_flush_frame();
  EXPECT_EQ(headless_frames(), frames + 1);
  video_set_cursor(3, 3);
  pump_flush_frame();
  EXPECT_EQ(headless_frames(), frames + 2);
}

}  // namespace
