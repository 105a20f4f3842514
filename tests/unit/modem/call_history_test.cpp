// The log read back: records of timed and incoming calls among junk, either line end; an
// entry's records; the caller's number against an entry's; files that are no log.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "modem/call_history.h"
#include "modem/call_log.h"
#include "tests/support/scratch_folder.h"

namespace {

// Builds log text mostly with the functions that write call records, parses it back and compares
// the calls with expected rows, so writer and reader are held to one format. timed() and
// incoming() make the text, rows_of() turns the parsed calls into Row values, and operator== and
// PrintTo let the test macros compare and show them. The other tests cover the length parser, the
// match of a call against an entry, and the reading of a log file, where the result code and the
// text are checked together.
const std::string kRule(77, '-');

// The end time is fixed and appears in no expected row, because the length is read from `elapsed`
// and not worked out from the two times: a start of 10:05:30 and an end of 11:00:00 are 3270
// seconds apart, yet "00:54:40 " must give 3280.
std::string timed(const std::string& date, const std::string& name, const std::string& start, const std::string& digits,
                  const std::string& elapsed, const std::string& end = "\n") {
  return call_record_start("Today's Date:" + date, name, start, digits, end) +
         call_record_end("11:00:00 AM", elapsed, end);
}

std::string incoming(const std::string& date, const std::string& name, const std::string& start,
                     const std::string& digits, const std::string& end = "\n") {
  return incoming_call_record("Today's Date:" + date, name, start, digits, end);
}

// The length is in seconds; -1 marks a call without a usable one: an incoming call, a timed call
// without its end lines, or a malformed elapsed time.
struct Row {
  bool incoming;
  std::string date, start, name, digits;
  int length;
};

// Copies the fields into strings of their own, so the rows do not depend on how long the parsed
// text lives.
std::vector<Row> rows_of(std::string_view text) {
  std::vector<Row> rows;
  for (const LoggedCall& c : parse_call_log(text))
    rows.push_back({c.incoming, std::string(c.date), std::string(c.start), std::string(c.name), std::string(c.digits),
                    c.length_seconds});
  return rows;
}

// EXPECT_EQ on vectors of rows needs this. A field added to Row must be added here too, or a
// difference in it goes unnoticed.
bool operator==(const Row& a, const Row& b) {
  return a.incoming == b.incoming && a.date == b.date && a.start == b.start && a.name == b.name &&
         a.digits == b.digits && a.length == b.length;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row;
// without it a failure would show raw bytes.
void PrintTo(const Row& r, std::ostream* os) {
  *os << (r.incoming ? "in " : "out ") << r.date << " " << r.start << " [" << r.name << "] " << r.digits << " "
      << r.length;
}

TEST(CallHistory, Records) {
  // The name is what extract_name leaves of a directory line once its digits are gone, hence the
  // empty brackets and the trailing blanks. 54 * 60 + 40 gives the 3280.
  const Row doe{false, "7/4/1992", "10:05:30 AM", "Doe, Jane            () -    ", "5550104477", 3280};
  const Row in{true, "12/31/2026", "11:59:59 PM", "Doe, Jane            () -    ", "5550104", -1};
  const std::string doe_text = timed("7/4/1992", doe.name, doe.start, doe.digits, "00:54:40 ");
  const std::string in_text = incoming("12/31/2026", in.name, in.start, in.digits);
  struct Case {
    const char* what;
    std::string text;
    std::vector<Row> rows;
  };
  // In the row with a rule inside a record, the first record has only its date when the next rule
  // comes, so it is given up and just the second call is reported. The last row swaps the record's
  // first 77 characters, its rule, for 76 dashes: the rest is intact, yet no call comes out.
  const Case cases[] = {
      {"empty", "", {}},
      {"one timed call", doe_text, {doe}},
      {"CR LF line ends", timed("7/4/1992", doe.name, doe.start, doe.digits, "00:54:40 ", "\r\n"), {doe}},
      {"incoming, then timed, then incoming", in_text + doe_text + in_text, {in, doe, in}},
      {"junk between and around records", "garbage\n\x01\xff\n" + doe_text + "x\n\n" + in_text + "tail", {doe, in}},
      {"no line end after the last record", doe_text.substr(0, doe_text.size() - 1), {doe}},
      {"a timer cut short: no end lines",
       call_record_start("Today's Date:1/2/2000", "A", "01:00:00 AM", "1", "\n"),
       {{false, "1/2/2000", "01:00:00 AM", "A", "1", -1}}},
      {"a record cut before its number is none", kRule + "\nToday's Date:1/2/2000\nCalled:A Time Start: x\n", {}},
      {"a rule inside a record starts the next one", kRule + "\nToday's Date:1/1/2000\n" + doe_text, {doe}},
      {"a broken length is none",
       timed("7/4/1992", "A", "x", "1", "00:5x:40 "),
       {{false, "7/4/1992", "x", "A", "1", -1}}},
      {"a name holding the start mark",
       timed("7/4/1992", "A Time Start: B", "x", "1", "00:00:01 "),
       {{false, "7/4/1992", "x", "A Time Start: B", "1", 1}}},
      {"a rule of another width is no rule", std::string(76, '-') + doe_text.substr(77), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(rows_of(c.text), c.rows) << c.what;
}

TEST(CallHistory, ElapsedSeconds) {
  // Two digits are needed in all three places, and a trailing blank is accepted: 23 * 3600 + 59 *
  // 60 + 59 = 86399, but "0:00:00" fails. Failure is -1 because 0 is a valid length.
  for (const auto& [text, seconds] : std::vector<std::pair<std::string, int>>{{"00:00:00 ", 0},
                                                                              {"00:54:40 ", 3280},
                                                                              {"23:59:59", 86399},
                                                                              {"99:00:00", 356400},
                                                                              {"0:00:00", -1},
                                                                              {"00-00-00", -1},
                                                                              {"", -1},
                                                                              {"aa:bb:cc", -1}})
    EXPECT_EQ(elapsed_seconds(text), seconds) << text;
}

TEST(CallHistory, EntrysCallsByNameAndNumber) {
  // The reported number is the entry's as the entry's own test says (contacts/number_match).
  const EntryCalls doe{.name = "Doe, Jane  () -",
                       .dialed = {"6175550102", "16175550102"},
                       .is_caller = [](std::string_view reported) { return reported == "5550102"; }};
  struct Case {
    const char* what;
    LoggedCall call;
    bool belongs;
  };
  // The two kinds of call take different paths. "5550102" is refused for a timed call, since it is
  // not among the dialed numbers, but accepted for an incoming one, since is_caller says yes. The
  // name has to agree in both.
  const Case cases[] = {
      {"timed, same name and number", {.name = "Doe, Jane  () -", .digits = "6175550102"}, true},
      {"timed, the number as dialed by region", {.name = "Doe, Jane  () -", .digits = "16175550102"}, true},
      {"timed, another number", {.name = "Doe, Jane  () -", .digits = "5550102"}, false},
      {"timed, another name", {.name = "Roe, Jane  () -", .digits = "6175550102"}, false},
      {"incoming, the local number", {.incoming = true, .name = "Doe, Jane  () -", .digits = "5550102"}, true},
      {"incoming, another number", {.incoming = true, .name = "Doe, Jane  () -", .digits = "5550103"}, false},
      {"incoming, another name", {.incoming = true, .name = "Roe, Jane  () -", .digits = "5550102"}, false},
      {"incoming, withheld", {.incoming = true, .name = "Doe, Jane  () -", .digits = ""}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(call_belongs_to(c.call, doe), c.belongs) << c.what;
}

TEST(CallHistory, FilesThatAreNoLog) {
  ScratchFolder folder;
  // Filled beforehand to show that a failed read empties the text instead of leaving the old
  // content.
  std::string text = "stale";
  EXPECT_EQ(read_call_log_file((folder / "none").c_str(), text), LogRead::missing);
  EXPECT_EQ(text, "");
  std::filesystem::create_directory(folder / "folder");
  EXPECT_EQ(read_call_log_file((folder / "folder").c_str(), text), LogRead::unreadable);
  // Opening a FIFO for reading normally blocks until a writer appears, so a reader that opens it
  // the plain way would hang here.
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  EXPECT_EQ(read_call_log_file((folder / "fifo").c_str(), text), LogRead::unreadable) << "and no wait for a writer";
  // The null device opens and reads as zero bytes without an error, so only a look at the file
  // type tells it from an empty log.
  EXPECT_EQ(read_call_log_file("/dev/null", text), LogRead::unreadable);
  write_file(folder / "log", "abc\r\n");
  EXPECT_EQ(read_call_log_file((folder / "log").c_str(), text), LogRead::read);
  // The CR LF comes back untouched; dealing with line ends is left to the parser.
  EXPECT_EQ(text, "abc\r\n");
}

// Past the limit only the newest part is read, from a whole line on.
TEST(CallHistory, LargeLogKeepsItsNewestRecords) {
  ScratchFolder folder;
  const std::string record = timed("7/4/1992", "A", "10:00:00 AM", "1", "00:00:01 ");
  {
    // One line as long as the whole limit, so the newest kLogReadLimit bytes begin inside it. With
    // a record of R bytes they hold kLogReadLimit - R - 1 of the x's, the line feed and the
    // record; the cut line must go, which leaves exactly the record.
    std::string head(kLogReadLimit, 'x');
    head += "\n";
    write_file(folder / "log", head + record);
  }
  std::string text;
  ASSERT_EQ(read_call_log_file((folder / "log").c_str(), text), LogRead::read);
  EXPECT_LE(text.size(), kLogReadLimit);
  EXPECT_EQ(text, record);
  EXPECT_EQ(parse_call_log(text).size(), 1u);
}

}  // namespace
