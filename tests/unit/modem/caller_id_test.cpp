// The caller ID report in the forms modems send it, and the run of RINGs that makes one call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modem/caller_id.h"

namespace {

// Checks caller ID at two levels: single lines read into a report, and a stream of bytes watched
// over time. report_of() gathers several lines into one CallerReport, while message_hex() and
// parameter() build the packed hex form, which some cases then damage on purpose. The later tests
// push bytes through feed() into a CallerWatch and hand it the clock values, so no real time
// passes. The watch carries its state from one step to the next, so the steps of such a test
// depend on their order.
struct Expected {
  std::string date, time, number, name;
  char absent = 0;
  char name_absent = 0;
};

// The report after a sequence of lines, as one field after the other fills it.
CallerReport report_of(const std::vector<std::string>& lines) {
  CallerReport report;
  for (const std::string& line : lines) read_caller_line(line, report);
  return report;
}

// A message of the given type and body in hex, with its length and checksum.
std::string message_hex(std::uint8_t type, const std::string& body, bool with_checksum = true) {
  std::string bytes;
  bytes.push_back(static_cast<char>(type));
  // The length counts the body alone, not the type, itself or the checksum. It is one byte, so a
  // body may have at most 255.
  bytes.push_back(static_cast<char>(body.size()));
  bytes += body;
  std::uint8_t sum = 0;
  for (const char c : bytes) sum = static_cast<std::uint8_t>(sum + static_cast<std::uint8_t>(c));
  // The two's complement of the sum, so that all bytes together add up to 0 modulo 256. Type 0x04
  // with body "P" sums to 04 + 01 + 50 = 55, the checksum is AB, and the hex reads 040150AB.
  if (with_checksum) bytes.push_back(static_cast<char>(-sum));
  std::string hex;
  const char* digits = "0123456789ABCDEF";
  for (const char c : bytes) {
    // Without the cast a byte from 0x80 up could be a negative char and index before the digits.
    hex.push_back(digits[static_cast<std::uint8_t>(c) >> 4]);
    hex.push_back(digits[static_cast<std::uint8_t>(c) & 15]);
  }
  return hex;
}

// One field inside the body of a 0x80 message, with its own type and length: parameter(0x04, "O")
// gives the bytes 04 01 4F. The outer length and checksum then cover it.
std::string parameter(std::uint8_t type, const std::string& value) {
  return std::string(1, static_cast<char>(type)) + static_cast<char>(value.size()) + value;
}

TEST(CallerId, ReportForms) {
  // Date and time share one parameter and must be split into 0704 and 1405. The name goes in
  // padded with blanks and is expected without them.
  const std::string multiple = message_hex(
      0x80, parameter(0x01, "07041405") + parameter(0x02, "6175550102") + parameter(0x07, "DOE JANE        "));
  struct Case {
    const char* form;
    std::vector<std::string> lines;
    Expected expected;
  };
  // The bad checksum comes from hex positions 4 and 5, the first body byte: 30 becomes 31 and the
  // sum is off by one. In the parameter cut short, the outer length and checksum are right, but
  // the inner length says 10 and only 3 characters follow. A P or O in place of a value leaves the
  // string empty and goes to absent for the number, to name_absent for the name, in upper case
  // even when sent as "o".
  const Case cases[] = {
      {"blanks around =",
       {"DATE = 0704", "TIME = 1405", "NMBR = 6175550102", "NAME = DOE JANE"},
       {"0704", "1405", "6175550102", "DOE JANE"}},
      {"no blanks",
       {"DATE=0704", "TIME=1405", "NMBR=5550102", "NAME=DOE JANE"},
       {"0704", "1405", "5550102", "DOE JANE"}},
      {"lower case keys, blanks after",
       {"nmbr = 617-555-0102  ", "name= Doe Jane "},
       {"", "", "6175550102", "Doe Jane"}},
      {"withheld", {"DATE = 0704", "TIME = 1405", "NMBR = P", "NAME = P"}, {"0704", "1405", "", "", 'P', 'P'}},
      {"name only", {"DATE = 0704", "TIME = 1405", "NAME = MUELLER J"}, {"0704", "1405", "", "MUELLER J"}},
      {"name out of area", {"NAME = o"}, {"", "", "", "", 0, 'O'}},
      {"out of area", {"NMBR = O"}, {"", "", "", "", 'O'}},
      {"dialable directory number", {"DDN_NMBR= 6175550102"}, {"", "", "6175550102", ""}},
      {"single message", {"MESG = " + message_hex(0x04, "070414056175550102")}, {"0704", "1405", "6175550102", ""}},
      {"single message, withheld", {"MESG = " + message_hex(0x04, "07041405P")}, {"0704", "1405", "", "", 'P'}},
      {"single message, no checksum",
       {"MESG=" + message_hex(0x04, "070414055550102", false)},
       {"0704", "1405", "5550102", ""}},
      {"multiple message", {"MESG = " + multiple}, {"0704", "1405", "6175550102", "DOE JANE"}},
      {"multiple message, number absent",
       {"MESG = " + message_hex(0x80, parameter(0x01, "12312359") + parameter(0x04, "O"))},
       {"1231", "2359", "", "", 'O'}},
      {"bad checksum is no report",
       {"MESG = " + message_hex(0x04, "070414056175550102").replace(4, 2, "31")},
       {"", "", "", ""}},
      {"not hex is no report", {"MESG = 04XY"}, {"", "", "", ""}},
      {"parameter cut short is no report",
       {"MESG = " + message_hex(0x80, parameter(0x02, "6175550102").substr(0, 5))},
       {"", "", "", ""}},
      {"other lines leave it alone", {"OK", "CONNECT 2400", "NMBR 6175550102", "= 5"}, {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    const CallerReport report = report_of(c.lines);
    EXPECT_EQ(report.date, c.expected.date) << c.form;
    EXPECT_EQ(report.time, c.expected.time) << c.form;
    EXPECT_EQ(report.number, c.expected.number) << c.form;
    EXPECT_EQ(report.name, c.expected.name) << c.form;
    EXPECT_EQ(report.absent, c.expected.absent) << c.form;
    EXPECT_EQ(report.name_absent, c.expected.name_absent) << c.form;
  }
}

TEST(CallerId, LineKinds) {
  struct Case {
    const char* line;
    CallerLine kind;
  };
  // "2" is RING as a numeric result code. It must be the whole line, so "22" and "RINGING" are no
  // rings. A known key is not enough either: MESG without a readable message counts as other.
  for (const Case& c :
       {Case{"RING", CallerLine::ring}, Case{" ring ", CallerLine::ring}, Case{"RINGING", CallerLine::other},
        Case{"2", CallerLine::ring}, Case{"22", CallerLine::other}, Case{"NMBR = 1", CallerLine::field},
        Case{"MESG = zz", CallerLine::other}, Case{"FOO = 1", CallerLine::other}, Case{"", CallerLine::other}}) {
    CallerReport report;
    EXPECT_EQ(read_caller_line(c.line, report), c.kind) << c.line;
  }
}

// The bytes share one time, as if they came in a single read. Bytes that bring no news are left
// out, so an expected list also proves that nothing else was reported.
std::vector<CallerNews> feed(CallerWatch& watch, const std::string& bytes, std::uint32_t now_ms) {
  std::vector<CallerNews> news;
  for (const char c : bytes)
    if (const CallerNews n = caller_watch_byte(watch, c, now_ms); n != CallerNews::none) news.push_back(n);
  return news;
}

using News = std::vector<CallerNews>;

// RING, the report, more RINGs: one call, which ends six seconds after its last RING; the
// next RING starts a call of its own with an empty report.
TEST(CallerId, RunOfRingsIsOneCall) {
  CallerWatch watch;
  // The empty line before RING and the LF after its CR must not count as lines with news, or more
  // than one item would come back.
  EXPECT_EQ(feed(watch, "\r\nRING\r\n", 1000), News{CallerNews::ring});
  EXPECT_EQ(feed(watch, "\r\nDATE = 0704\r\nTIME = 1405\r\nNMBR = 5550102\r\nNAME = DOE\r\n", 1500),
            News{CallerNews::report})
      << "the number is news once; the name after it is not";
  EXPECT_EQ(feed(watch, "\r\nRING\r\n", 5000), News{CallerNews::ring});
  EXPECT_EQ(watch.report.number, "5550102");
  // The second RING moved the deadline: 5000 + 6000 = 11000, where the first alone would have
  // ended the call at 7000.
  EXPECT_EQ(caller_watch_due_ms(watch), 5000u + kRingRunEndMs);
  EXPECT_EQ(caller_watch_time(watch, 10999), CallerNews::none);
  EXPECT_EQ(caller_watch_time(watch, 11000), CallerNews::ended);
  EXPECT_EQ(caller_watch_time(watch, 20000), CallerNews::none) << "ended once";
  // Zero means that no deadline is pending.
  EXPECT_EQ(caller_watch_due_ms(watch), 0u);
  // The CR alone completes the line, without waiting for a LF.
  EXPECT_EQ(feed(watch, "RING\r", 30000), News{CallerNews::ring});
  EXPECT_TRUE(watch.report.number.empty()) << "a new call starts without the last one's report";
  EXPECT_FALSE(watch.logged);
  EXPECT_EQ(feed(watch, "\r\nNAME = MUELLER J\r\n", 31000), News{CallerNews::report}) << "a name alone is a report";
  // Five seconds after the RING at 30000, so it still belongs to the same call.
  EXPECT_EQ(feed(watch, "\r\nRING\r\n", 35000), News{CallerNews::ring});
}

TEST(CallerId, AnswersAndHalfLinesAreNoNews) {
  CallerWatch watch;
  EXPECT_EQ(feed(watch, "OK\r\nNO CARRIER\r\nRIN", 0), News{});
  EXPECT_FALSE(watch.in_call);
  EXPECT_EQ(feed(watch, "G\r", 10), News{CallerNews::ring}) << "a line split over two reads";
  // An overlong line must not spill into the one after it, or this RING would be lost.
  EXPECT_EQ(feed(watch, std::string(500, 'x') + "\r\nRING\r\n", 20), News{CallerNews::ring})
      << "noise ends at its line end";
}

}  // namespace
