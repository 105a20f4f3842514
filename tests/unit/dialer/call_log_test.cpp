// The call timer's time texts, the log record byte for byte, how the timing loop ends,
// a log that cannot be written and one on a full disk; pause_seconds on the virtual clock.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "dialer/time_log_box.h"
#include "modem/call_clock.h"
#include "modem/call_log.h"
#include "platform/headless/headless.h"
#include "platform/pc/clock.h"
#include "platform/pc/mouse_driver.h"
#include "tests/support/scratch_folder.h"
#include "tests/unit/fixtures/file_size_limit.h"
#include "tui/input.h"
#include "tui/screen.h"

namespace {

TEST(CallClock, ClockText) {
  struct Case {
    TimeOfDay time;
    const char* text;
  };
  for (const Case& c :
       {Case{{0, 30, 0}, "12:30:00 AM"}, Case{{12, 30, 0}, "12:30:00 PM"}, Case{{13, 5, 0}, "01:05:00 PM"},
        Case{{23, 59, 59}, "11:59:59 PM"}, Case{{9, 7, 3}, "09:07:03 AM"}, Case{{11, 0, 0}, "11:00:00 AM"}})
    EXPECT_EQ(clock_text(c.time), c.text) << c.time.hour;
}

TEST(CallClock, ElapsedText) {
  struct Case {
    TimeOfDay start, end;
    const char* text;
  };
  for (const Case& c : {Case{{0, 0, 0}, {0, 0, 0}, "00:00:00 "}, Case{{12, 0, 0}, {12, 0, 1}, "00:00:01 "},
                        Case{{23, 59, 50}, {0, 0, 5}, "00:00:15 "}, Case{{10, 5, 30}, {11, 0, 10}, "00:54:40 "},
                        Case{{23, 30, 0}, {0, 10, 0}, "00:40:00 "}, Case{{8, 0, 0}, {7, 59, 59}, "23:59:59 "},
                        Case{{1, 2, 3}, {14, 25, 46}, "13:23:43 "}})
    EXPECT_EQ(elapsed_text(c.start, c.end), c.text) << c.text;
}

TEST(CallClock, PauseSecondsOnTheVirtualClock) {
  headless_install();
  headless_allow_idle(true);
  ASSERT_EQ(set_video_mode(3), 25);
  for (const double seconds : {2.0, 1.0, 0.25}) {
    const std::uint64_t before = headless_now_ms();
    const int wake_ups = headless_wake_ups();
    pause_seconds(seconds);
    const std::uint64_t waited = headless_now_ms() - before;
    EXPECT_GE(waited, static_cast<std::uint64_t>(seconds * 1000)) << seconds;
    EXPECT_LT(waited, static_cast<std::uint64_t>(seconds * 1000) + 20) << seconds;
    EXPECT_EQ(headless_wake_ups() - wake_ups, 1) << seconds << " s: one sleep, no wake-ups on the way";
  }
}

TEST(CallRecord, SixLinesByteForByte) {
  const std::string rule(77, '-');
  EXPECT_EQ(call_record_start("Today's Date:7/4/1992", "Doe, Jane", "10:05:30 AM", "5550104477", "\n"),
            rule + "\nToday's Date:7/4/1992\nCalled:Doe, Jane Time Start: 10:05:30 AM\n5550104477 \n");
  EXPECT_EQ(call_record_end("11:00:10 AM", "00:54:40 ", "\r\n"),
            "Call Ended: 11:00:10 AM\r\nTime elapsed: 00:54:40 \r\n");
}

class CallLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_install();
    input_reset();
    ASSERT_EQ(set_video_mode(3), 25);
    headless_set_local_time(2026, 7, 4, 10, 5, 30);
  }
  // Runs `action` at the first wait at or after virtual time `ms`.
  void at(std::uint64_t ms, std::function<void()> action) {
    headless_then([this, ms, action] {
      if (headless_now_ms() >= ms) action();
      else at(ms, action);
    });
  }
  ScratchFolder folder{ScratchFolder::Current::yes};
};

TEST_F(CallLogTest, CallOfFiftyFourMinutesIsLoggedAndShown) {
  std::string shown;
  at(1000, [&] {
    headless_advance_ms(3280 * 1000 - headless_now_ms());  // 10:05:30 + 54:40
    headless_then([] {});                                  // one pass writes the time lines
    headless_type("x");                                    // the next one stops the clock
    headless_then([&] { shown = headless_dump(); });       // while the box waits for a key
    headless_type("y");
  });
  EXPECT_EQ(call_log("Doe, Jane            () -    ", "5550104477"), 0);
  EXPECT_EQ(read_file("telvanto.log"), std::string(77, '-') +
                                           "\nToday's Date:7/4/2026\n"
                                           "Called:Doe, Jane            () -     Time Start: 10:05:30 AM\n"
                                           "5550104477 \n"
                                           "Call Ended: 11:00:10 AM\n"
                                           "Time elapsed: 00:54:40 \n");
  for (const char* text : {"<Time Log>", "Today's Date:7/4/2026", "Calling: Doe, Jane", "5550104477",
                           "Time call started: 10:05:30 AM", "The time is now 11:00:10 AM", "Time elapsed: 00:54:40"})
    EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
  EXPECT_EQ(headless_dump().find("Time Log"), std::string::npos) << "the box is closed";
}

// A timed call begun in the last moment of a day takes its date and its time from one reading
// of the clock: each reading here moves the clock on by 1 ms, so a record that read the date
// and then the time would hold 7/4/2026 with 12:00:00 AM.
TEST_F(CallLogTest, ARecordAtMidnightTakesItsDateAndTimeFromOneReading) {
  headless_set_clock_step_per_read(1);
  headless_set_local_time(2026, 7, 4, 23, 59, 59);
  headless_advance_ms(998 - headless_now_ms() % 1000);  // the first reading comes at 23:59:59.999
  headless_type("x");
  headless_type("y");
  ASSERT_EQ(call_log("Roe, Rich", "5550199"), 0);
  const std::string log = read_file("telvanto.log");
  const bool before =
      log.find("Today's Date:7/4/2026\nCalled:Roe, Rich Time Start: 11:59:59 PM\n") != std::string::npos;
  const bool after = log.find("Today's Date:7/5/2026\nCalled:Roe, Rich Time Start: 12:00:00 AM\n") != std::string::npos;
  EXPECT_TRUE(before || after) << log;
}

TEST_F(CallLogTest, AppendsInTheLogsOwnLineEndsAndEncoding) {
  write_file("telvanto.log", "old record\r\n");
  headless_type("x");
  headless_type("y");
  call_log("Gr\x81n, J\x94rg", "", LogEncoding::utf8);
  const std::string log = read_file("telvanto.log");
  EXPECT_TRUE(log.starts_with("old record\r\n" + std::string(77, '-') + "\r\n")) << log;
  EXPECT_NE(log.find("Called:Grün, Jörg Time Start: "), std::string::npos) << log;
  EXPECT_NE(log.find("\r\n \r\nCall Ended: "), std::string::npos) << "no digits, then the blank" << log;
  EXPECT_EQ(log.find("\n\n"), std::string::npos) << log;
}

TEST_F(CallLogTest, KeyDuringThePauseEndsBeforeTheTimeLinesButAHeldButtonAfter) {
  std::string shown;
  at(500, [&] {
    headless_type("x");  // arrives during the one-second pause
    at(1500, [&] {
      shown = headless_dump();
      headless_type("y");
    });
  });
  call_log("Doe", "1");
  EXPECT_EQ(shown.find("The time is now"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Time call started"), std::string::npos) << shown;

  MouseReport press{};
  press.kind = MouseReport::Kind::Press;
  press.column = press.row = 10;
  const std::uint64_t start = headless_now_ms();
  at(start + 500, [&] {
    headless_mouse(press);  // held through the pause
    at(start + 1500, [&] {
      shown = headless_dump();
      headless_type("y");
    });
  });
  call_log("Doe", "1");
  EXPECT_NE(shown.find("The time is now 10:05:3"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Time elapsed: 00:00:01"), std::string::npos) << shown;
}

// Neither appended to nor created, and never waited for: a folder, a FIFO (no reader: an
// open that waits for one would hang the timer), a link to nothing (no file appears there).
TEST_F(CallLogTest, LogThatCannotBeWrittenIsReportedAndNothingIsTimed) {
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a folder", [] { ASSERT_EQ(::mkdir("telvanto.log", 0755), 0); }},
      {"a FIFO", [] { ASSERT_EQ(::mkfifo("telvanto.log", 0644), 0); }},
      {"a link to nothing", [] { ASSERT_EQ(::symlink("planted.log", "telvanto.log"), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    std::string shown;
    headless_then([&] { shown = headless_dump(); });
    headless_type("x");
    EXPECT_EQ(call_log("Doe", "1"), -1);
    EXPECT_NE(shown.find("The call log telvanto.log cannot be written"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Time Log"), std::string::npos) << shown;
    EXPECT_EQ(headless_pending_steps(), 0u);
    EXPECT_FALSE(std::filesystem::exists("planted.log"));
    std::filesystem::remove("telvanto.log");
  }
}

// A full disk (a file-size limit here) with room for none, part, or all of a record: the
// record goes in whole or not at all, and the caller learns why it did not.
TEST_F(CallLogTest, ARecordThatDoesNotFitIsNotWrittenAtAll) {
  const std::size_t start = call_record_start("Today's Date:7/4/2026", "Doe", "10:05:30 AM", "1", "\n").size();
  const std::size_t end = call_record_end("10:05:31 AM", "00:00:01 ", "\n").size();
  const struct {
    const char* what;
    std::size_t log_size;
    std::size_t limit;
    bool logged;
  } cases[] = {
      {"no room", 4096, 4096, false},
      {"room for part of the start", 4040, 4096, false},
      {"room for the start and part of the end", 4040, 4040 + start + end / 2, false},
      {"room for the record", 4040, 4040 + start + end, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string old_log = std::string(c.log_size - 1, 'x') + "\n";
    ASSERT_TRUE(write_file("telvanto.log", old_log));
    headless_set_local_time(2026, 7, 4, 10, 5, 30);
    headless_type("x");
    headless_type("y");
    int result = 0;
    {
      const FileSizeLimit full_disk(c.limit);
      ASSERT_TRUE(full_disk.ok());
      result = call_log("Doe", "1");
    }
    const std::string log = read_file("telvanto.log");
    EXPECT_EQ(result, c.logged ? 0 : -1);
    EXPECT_EQ(call_record_problem(), c.logged ? "" : std::strerror(EFBIG));
    if (c.logged) {
      EXPECT_EQ(log.size(), old_log.size() + start + end);
      EXPECT_TRUE(log.ends_with("Time elapsed: 00:00:01 \n")) << log.substr(old_log.size());
    } else {
      EXPECT_EQ(log, old_log) << "the log ends in " << log.substr(old_log.size());
    }
  }
  // An incoming call's record likewise.
  const std::string old_log = std::string(4039, 'x') + "\n";
  ASSERT_TRUE(write_file("telvanto.log", old_log));
  {
    const FileSizeLimit full_disk(4096);
    EXPECT_EQ(log_incoming_call("DOE JANE", "6175550102", read_date_and_time()), -1);
  }
  EXPECT_EQ(read_file("telvanto.log"), old_log);
}

}  // namespace
