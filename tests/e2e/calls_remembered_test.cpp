// Calls remembered and recognised, on the real dialer with a fake modem: the caller of an
// incoming call on the title bar with the bar on their entry and the call in the log; an
// entry's calls with Ctrl-R; a busy number dialed again until a key stops it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"
#include "tests/support/fake_modem.h"

namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kEntries = {"Bennett, Priya       (555) 013-2200", "Roe, Richard         555-0199",
                                           "Doe, Jane            (617) 555-0102",
                                           "Poe, Edgar           (555) 018-4900"};
const std::string kRule(77, '-');
constexpr std::string_view kCtrlR = "\x12";

// The files must be in the folder before a TerminalSession is started with these options. An empty
// `config` gives the default colours; tests that check colours pass their theme.
PtyOptions dialer_on(const ScratchFolder& folder, const FakeModem& modem, const TestConfig& config,
                     std::vector<std::pair<std::string, std::string>> env = {}) {
  write_file(folder / "telvanto.dir", directory_text(kEntries));
  // The init string is set on a copy whatever the caller's config says, so every test can wait for
  // "ATE0V1" as the sign that the dialer has opened the port.
  TestConfig with_init = config;
  with_init.init_string = "ATE0V1";
  write_config(folder / "tvconfig.dat", with_init);
  PtyOptions options = telvanto_options(folder);
  options.env.emplace_back("TELVANTO_COM1", modem.path());
  for (auto& variable : env) options.env.push_back(std::move(variable));
  return options;
}

// Columns 60 to 79 of the title bar, where the caller and the modem's answers show.
std::string title_end(const TerminalSession& s) { return s.text(1, 60, 20); }
// `text` must have at most 20 characters: the sizes are unsigned, and a longer one would wrap the
// count of blanks round. "RING" gets 16 blanks before it; an empty text gives 20 blanks, which
// stands for a cleared note.
std::string right_aligned(const std::string& text) { return std::string(20 - text.size(), ' ') + text; }

bool title_end_shows(TerminalSession& s, const std::string& text,
                     std::chrono::milliseconds deadline = kDefaultDeadline) {
  return s.wait_for([&] { return title_end(s) == right_aligned(text); }, deadline);
}

std::string log_of(const std::filesystem::path& folder) { return read_file(folder / "telvanto.log"); }
std::string log_of(const ScratchFolder& folder) { return log_of(folder.path()); }

bool log_holds(TerminalSession& s, const std::filesystem::path& folder, const std::string& text) {
  return s.wait_for([&] { return log_of(folder).find(text) != std::string::npos; });
}
bool log_holds(TerminalSession& s, const ScratchFolder& folder, const std::string& text) {
  return log_holds(s, folder.path(), text);
}

std::string hex_of(const std::string& bytes) {
  std::string hex;
  for (const char c : bytes) {
    // Without the cast a byte from 0x80 up could be negative where char is signed, and would index
    // before the digits. '\x80' gives "80".
    hex.push_back("0123456789ABCDEF"[static_cast<unsigned char>(c) >> 4]);
    hex.push_back("0123456789ABCDEF"[static_cast<unsigned char>(c) & 15]);
  }
  return hex;
}

// A message with its length and checksum, as modems that send MESG give it.
std::string message(char type, const std::string& body) {
  // The length byte counts the body alone, not the type or the checksum, so a body may have at
  // most 255 bytes. The 18 digits of the single message give 0x12.
  std::string bytes = std::string(1, type) + static_cast<char>(body.size()) + body;
  unsigned sum = 0;
  for (const char c : bytes) sum += static_cast<unsigned char>(c);
  // The checksum brings the sum of all bytes to a multiple of 256. For the single message the sum
  // is 939, which leaves 171, so the last byte is 85 (0x55). The outer % 256 turns 256 into 0 when
  // the sum is a multiple already.
  return hex_of(bytes + static_cast<char>((256 - sum % 256) % 256));
}

const std::string kDoeName = "Doe, Jane            () -";  // the first 39 columns without digits
// The count comes to 4 blanks: 25 characters of kDoeName and 4 make 29, which is the 39 columns
// less the ten digits taken out.
const std::string kDoeLogName = kDoeName + std::string(39 - 22 - 13, ' ');

TEST(CallsRemembered, CallerIdShowsTheEntryPutsTheBarOnItAndLogsTheCall) {
  // Each field is a type byte, a length byte and the text: 8 for the date and time, 0x0A for the
  // ten digits, 8 for the name. The strings are joined at run time because a hex escape would take
  // the digits after it as its own.
  const std::string multiple = std::string("\x01\x08", 2) + "07041405" + std::string("\x02\x0A", 2) + "6175550102" +
                               std::string("\x07\x08", 2) + "DOE JANE";
  struct Form {
    const char* what;
    std::string report;
    // The log keeps the number as the modem reported it, not as the directory has it: the local
    // form is logged as 5550102 though the entry it finds has the area code 617.
    std::string logged_number;
  };
  const Form forms[] = {
      {"blanks around =", "DATE = 0704\r\nTIME = 1405\r\nNMBR = 6175550102\r\nNAME = DOE JANE\r\n", "6175550102"},
      {"no blanks, the local number", "DATE=0704\r\nTIME=1405\r\nNMBR=5550102\r\nNAME=DOE JANE\r\n", "5550102"},
      {"single message", "MESG = " + message('\x04', "070414056175550102") + "\r\n", "6175550102"},
      {"multiple message", "MESG = " + message('\x80', multiple) + "\r\n", "6175550102"},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.what);
    // Folder, modem and dialer are new for each form, so the log checked below can only hold this
    // form's call.
    ScratchFolder folder;
    FakeModem modem;
    const TestConfig theme = distinct_theme();
    TerminalSession s(dialer_on(folder, modem, theme));
    ASSERT_TRUE(wait_ready(s));
    // Once the init string has arrived the dialer has the port open, so the RING sent next is not
    // lost.
    ASSERT_TRUE(modem.wait_for("ATE0V1"));
    modem.answer("\r\nRING\r\n");
    ASSERT_TRUE(title_end_shows(s, "RING")) << s.screen_dump();
    EXPECT_TRUE(cells_have(s, 1, 60, 79, title_colours(theme)));
    // The report comes after the first RING, as a separate answer: the title must change from RING
    // to the name while the call is still ringing.
    modem.answer("\r\n" + form.report);
    ASSERT_TRUE(title_end_shows(s, "Doe, Jane")) << s.screen_dump();
    // Row 2 is Doe; the bar stood on row 0, so the report alone moved it.
    EXPECT_TRUE(wait_for_list_view(s, kEntries, 0, 2, list_colours(theme), highlight_colours(theme)));
    modem.answer("\r\nRING\r\n");
    // The number's line comes last in the record, so once it is there the copy of the log taken
    // next has the lines before it too.
    ASSERT_TRUE(log_holds(s, folder, form.logged_number + " \n")) << log_of(folder);
    const std::string log = log_of(folder);
    EXPECT_TRUE(log.starts_with(kRule + "\nToday's Date:")) << log;
    EXPECT_NE(log.find("\nIncoming:" + kDoeName), std::string::npos) << log;
    EXPECT_NE(log.find(" Time Start: "), std::string::npos) << log;
    EXPECT_EQ(log.find("Call Ended"), std::string::npos) << "nobody knows whether it was answered: " << log;
    EXPECT_TRUE(title_end_shows(s, "Doe, Jane")) << "later rings keep the caller shown";
    EXPECT_FALSE(modem.wait_for("ATA", 300ms)) << "the call is never answered: " << modem.received();
    EXPECT_TRUE(quit_through_exit_menu(s));
  }
}

// A caller not in the directory shows as the number, a withheld one as Private, a call
// without report as RING; each is logged once, and the note goes when the rings stop.
TEST(CallsRemembered, UnknownWithheldAndUnreportedCallers) {
  ScratchFolder folder;
  FakeModem modem;
  const TestConfig theme = distinct_theme();
  TerminalSession s(dialer_on(folder, modem, theme));
  ASSERT_TRUE(wait_ready(s));
  ASSERT_TRUE(modem.wait_for("ATE0V1"));
  modem.answer("\r\nRING\r\n\r\nNMBR = 2125559876\r\n");
  ASSERT_TRUE(title_end_shows(s, "2125559876")) << s.screen_dump();
  EXPECT_TRUE(wait_for_list_view(s, kEntries, 0, 0, list_colours(theme), highlight_colours(theme))) << "the bar stays";
  modem.answer("\r\nRING\r\n");
  ASSERT_TRUE(log_holds(s, folder, "Incoming:2125559876 Time Start: ")) << log_of(folder);
  ASSERT_TRUE(title_end_shows(s, "", 9s)) << "cleared some seconds after the last RING\n" << s.screen_dump();

  modem.answer("\r\nRING\r\nNMBR = P\r\nNAME = P\r\n");
  ASSERT_TRUE(title_end_shows(s, "Private")) << s.screen_dump();
  ASSERT_TRUE(title_end_shows(s, "", 9s));
  ASSERT_TRUE(log_holds(s, folder, "Incoming:Private Time Start: "))
      << "logged as the title showed it: " << log_of(folder);

  modem.answer("\r\nRING\r\n");
  ASSERT_TRUE(title_end_shows(s, "RING")) << s.screen_dump();
  ASSERT_TRUE(title_end_shows(s, "", 9s));
  ASSERT_TRUE(log_holds(s, folder, "Incoming:Unknown Time Start: ")) << log_of(folder);
  const std::string log = log_of(folder);
  std::size_t records = 0;
  for (std::size_t at = log.find(kRule); at != std::string::npos; at = log.find(kRule, at + 1)) ++records;
  EXPECT_EQ(records, 3u) << "one record per call: " << log;
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// Two timed calls on Doe, one on Roe, and an older incoming call from Doe in the log.
TEST(CallsRemembered, CtrlRListsTheEntrysCallsNewestFirst) {
  ScratchFolder folder;
  FakeModem modem;
  const TestConfig theme = distinct_theme();
  write_file(folder / "telvanto.log", "junk before\n" + kRule + "\nToday's Date:1/2/2001\nIncoming:" + kDoeLogName +
                                          " Time Start: 09:15:00 AM\n5550102 \n");
  TerminalSession s(dialer_on(folder, modem, theme));
  ASSERT_TRUE(wait_ready(s));
  const auto time_call = [&](int record) {
    s.send(key::kF5);
    ASSERT_TRUE(s.wait_for_text("The time is now")) << s.screen_dump();
    s.send("x");
    ASSERT_TRUE(s.wait_for([&] {
      std::size_t ends = 0;
      for (std::size_t at = log_of(folder).find("Time elapsed"); at != std::string::npos;
           at = log_of(folder).find("Time elapsed", at + 1))
        ++ends;
      return ends == static_cast<std::size_t>(record);
    }));
    s.send("y");
    ASSERT_TRUE(s.wait_for_text_gone("<Time Log>")) << s.screen_dump();
  };
  s.send(key::kDown);
  time_call(1);  // Roe
  s.send(key::kDown);
  time_call(2);  // Doe
  time_call(3);  // Doe
  s.send(std::string(kCtrlR));
  ASSERT_TRUE(s.wait_for_text("< Doe, Jane >")) << s.screen_dump();
  EXPECT_TRUE(s.contains("1/2/2001  09:15:00 AM            in")) << "the incoming call, oldest, last\n"
                                                                 << s.screen_dump();
  EXPECT_TRUE(s.contains("3 calls, 00:00:0")) << s.screen_dump();
  int timed_rows = 0;
  for (int row = 1; row <= 25; ++row) {
    const std::string text = s.row_text(row);
    if (text.find(" AM  00:00:0") != std::string::npos || text.find(" PM  00:00:0") != std::string::npos) ++timed_rows;
  }
  EXPECT_EQ(timed_rows, 2) << "Roe's call is not Doe's\n" << s.screen_dump();
  s.send(key::kEsc);
  ASSERT_TRUE(s.wait_for_text_gone("< Doe, Jane >")) << s.screen_dump();
  EXPECT_TRUE(wait_for_list_view(s, kEntries, 0, 2, list_colours(theme), highlight_colours(theme)));

  s.send(key::kUp);
  s.send(std::string(kCtrlR));
  ASSERT_TRUE(s.wait_for_text("< Roe, Richard >")) << s.screen_dump();
  EXPECT_TRUE(s.contains("1 call, 00:00:0")) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text_gone("< Roe, Richard >"));

  s.send(key::kUp);
  s.send(std::string(kCtrlR));
  ASSERT_TRUE(s.wait_for_text("< Bennett, Priya >")) << s.screen_dump();
  EXPECT_TRUE(s.contains("No calls in telvanto.log")) << s.screen_dump();
  s.send(key::kEsc);
  ASSERT_TRUE(s.wait_for_text_gone("< Bennett, Priya >"));
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// The box of an entry's calls closes with Enter, the left button and the right button alike;
// none of them goes on to dial, move the bar or do anything else, and the screen is as before.
TEST(CallsRemembered, CtrlRBoxClosesOnEnterAndEitherButtonAndNothingElseHappens) {
  ScratchFolder folder;
  FakeModem modem;
  const TestConfig theme = distinct_theme();
  TerminalSession s(dialer_on(folder, modem, theme));
  ASSERT_TRUE(wait_ready(s));
  ASSERT_TRUE(modem.wait_for("ATE0V1"));
  modem.answer("\r\nOK\r\n");
  s.send(key::kDown);
  ASSERT_TRUE(wait_for_list_view(s, kEntries, 0, 1, list_colours(theme), highlight_colours(theme)));
  const Snapshot before = snapshot(s);
  const std::string closings[] = {std::string(key::kEnter), mouse::click(mouse::kLeft, 4, 40),
                                  mouse::click(mouse::kRight, 5, 40)};
  for (const std::string& closing : closings) {
    SCOPED_TRACE(::testing::PrintToString(closing));
    s.send(std::string(kCtrlR));
    ASSERT_TRUE(s.wait_for_text("< Roe, Richard >")) << s.screen_dump();
    s.send(closing);
    ASSERT_TRUE(s.wait_for_text_gone("< Roe, Richard >")) << s.screen_dump();
    EXPECT_TRUE(s.wait_for([&] { return static_cast<bool>(screen_is(s, before)); })) << s.screen_dump();
  }
  EXPECT_FALSE(modem.wait_for("ATD", 500ms)) << "nothing was dialed: " << modem.received();
  EXPECT_TRUE(screen_is(s, before)) << "the bar stays on Roe";
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// Twenty calls of one entry: a page of twelve, Down and PgDn bring the oldest in view.
TEST(CallsRemembered, CtrlRScrollsALongList) {
  ScratchFolder folder;
  FakeModem modem;
  std::string log;
  // Twenty calls of one minute each make the 00:20:00 expected in the total line.
  for (int day = 1; day <= 20; ++day)
    log += kRule + "\nToday's Date:3/" + std::to_string(day) + "/2020\nCalled:" + kDoeLogName +
           " Time Start: 10:00:00 AM\n6175550102 \nCall Ended: 10:01:00 AM\nTime elapsed: 00:01:00 \n";
  write_file(folder / "telvanto.log", log);
  TerminalSession s(dialer_on(folder, modem, distinct_theme()));
  ASSERT_TRUE(wait_ready(s));
  s.send(std::string(key::kDown) + std::string(key::kDown));
  s.send(std::string(kCtrlR));
  ASSERT_TRUE(s.wait_for_text("20 calls, 00:20:00 in all")) << s.screen_dump();
  // With twelve rows to a page the first shows 3/20 down to 3/9.
  EXPECT_TRUE(s.contains("3/20/2020")) << "newest first\n" << s.screen_dump();
  EXPECT_FALSE(s.contains(" 3/1/2020 ")) << s.screen_dump();
  // One line down drops 3/20 at the top and brings in 3/8 at the bottom.
  s.send(key::kDown);
  ASSERT_TRUE(s.wait_for([&] { return !s.contains("3/20/2020"); })) << s.screen_dump();
  s.send(key::kPgDn);
  ASSERT_TRUE(s.wait_for_text(" 3/1/2020 ")) << s.screen_dump();
  // The list stops with its last twelve calls, 3/12 to 3/1. A page counted on without that limit
  // would start at 3/7 and leave rows blank, so 3/8 in view shows that the limit holds.
  EXPECT_TRUE(s.contains(" 3/8/2020 ")) << "the last page is full\n" << s.screen_dump();
  s.send(key::kPgUp);
  ASSERT_TRUE(s.wait_for_text("3/20/2020")) << s.screen_dump();
  s.send(key::kEsc);
  ASSERT_TRUE(s.wait_for_text_gone("20 calls"));
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// A log that is a folder or a FIFO gives the log's error box; junk gives an empty list.
TEST(CallsRemembered, CtrlROnALogThatIsNoLog) {
  // The type is std::string, not auto, so that the comparisons with == below compare text and not
  // pointers.
  for (const std::string kind : {"folder", "fifo", "junk"}) {
    SCOPED_TRACE(kind);
    ScratchFolder folder;
    FakeModem modem;
    if (kind == "folder") std::filesystem::create_directory(folder / "telvanto.log");
    if (kind == "fifo") {
      // Opening a FIFO to read normally blocks until something writes to it, and nothing here
      // does: a dialer that opened it that way would hang and the error box never come.
      ASSERT_EQ(::mkfifo((folder / "telvanto.log").c_str(), 0600), 0);
    }
    // One very long line without meaning, then a rule with no record after it: neither may be
    // taken for a call.
    if (kind == "junk") write_file(folder / "telvanto.log", std::string(5000, '\xff') + "\n" + kRule + "\n\x1a\n");
    TerminalSession s(dialer_on(folder, modem, distinct_theme()));
    ASSERT_TRUE(wait_ready(s));
    s.send(std::string(kCtrlR));
    if (kind == "junk") {
      ASSERT_TRUE(s.wait_for_text("No calls in telvanto.log")) << s.screen_dump();
    } else {
      ASSERT_TRUE(s.wait_for_text("The call log telvanto.log cannot be read")) << s.screen_dump();
    }
    s.send(key::kEsc);
    // Both boxes have the file's name in their text, so this one wait serves all three kinds.
    ASSERT_TRUE(s.wait_for_text_gone("telvanto.log")) << s.screen_dump();
    EXPECT_TRUE(quit_through_exit_menu(s));
  }
}

// Needed beside the modem's wait_for, which is satisfied by a first dial and cannot tell that a
// second one came.
int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

const std::string kDoeDial = "ATDT" + std::string(20, ' ') + "6175550102\r";

TEST(CallsRemembered, BusyNumberIsRedialedUntilAKeyStopsIt) {
  ScratchFolder folder;
  FakeModem modem;
  TerminalSession s(dialer_on(folder, modem, {}, {{"TELVANTO_REDIAL_DELAY", "2"}, {"TELVANTO_REDIAL_TRIES", "3"}}));
  ASSERT_TRUE(wait_ready(s));
  ASSERT_TRUE(modem.wait_for("ATE0V1"));
  // The init string's answer is read on the directory screen (by the watch for callers)
  // before the dial: the BUSY that comes later is still the dial's answer.
  modem.answer("\r\nOK\r\n");
  std::this_thread::sleep_for(300ms);
  s.send(std::string(key::kDown) + std::string(key::kDown));
  s.send(key::kEnter);
  ASSERT_TRUE(modem.wait_for(kDoeDial)) << modem.received();
  ASSERT_TRUE(s.wait_for_text("< Wait for Ring.... >")) << s.screen_dump();
  modem.answer("\r\nBUSY\r\n");
  ASSERT_TRUE(modem.wait_for(kDoeDial + "ATH0\r")) << "hung up after BUSY: " << modem.received();
  ASSERT_TRUE(s.wait_for_text("BUSY: next try in")) << s.screen_dump();
  EXPECT_TRUE(s.contains("< Next try: 2 of 3 >")) << s.screen_dump();
  ASSERT_TRUE(s.wait_for([&] { return count_of(modem.received(), kDoeDial) == 2; }, 5s)) << modem.received();
  ASSERT_TRUE(s.wait_for_text("< Wait for Ring.... 2 of 3 >")) << s.screen_dump();
  modem.answer("\r\nNO ANSWER\r\n");
  ASSERT_TRUE(s.wait_for_text("NO ANSWER: next try in")) << s.screen_dump();
  EXPECT_TRUE(s.contains("< Next try: 3 of 3 >")) << s.screen_dump();
  s.send("x");
  ASSERT_TRUE(s.wait_for_text_gone("< Dialing ......>")) << s.screen_dump();
  EXPECT_FALSE(s.wait_for([&] { return count_of(modem.received(), "ATDT") > 2; }, 3s))
      << "no dial after the key: " << modem.received();
  EXPECT_EQ(count_of(modem.received(), "ATH0\r"), 2) << modem.received();
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// A CONNECT ends redialing: a later NO CARRIER (the far end hung up) is the call's end,
// not a reason to dial again; the key hangs up as after any call.
TEST(CallsRemembered, AfterConnectOrAKeyNothingIsRedialed) {
  ScratchFolder folder;
  FakeModem modem;
  TerminalSession s(dialer_on(folder, modem, {}, {{"TELVANTO_REDIAL_DELAY", "1"}}));
  ASSERT_TRUE(wait_ready(s));
  ASSERT_TRUE(modem.wait_for("ATE0V1"));
  modem.answer("\r\nOK\r\n");  // to the init string
  s.send(std::string(key::kDown) + std::string(key::kDown));
  s.send(key::kEnter);
  ASSERT_TRUE(modem.wait_for(kDoeDial));
  modem.answer("\r\nCONNECT 2400\r\n");
  ASSERT_TRUE(title_end_shows(s, "CONNECT 2400")) << s.screen_dump();
  modem.answer("\r\nNO CARRIER\r\n");
  ASSERT_TRUE(title_end_shows(s, "NO CARRIER")) << s.screen_dump();
  // The wait is well over the delay of one second, so a redial caused by NO CARRIER would be seen.
  EXPECT_FALSE(s.wait_for([&] { return count_of(modem.received(), "ATDT") > 1; }, 2500ms)) << modem.received();
  EXPECT_TRUE(s.contains("< Wait for Ring.... >")) << s.screen_dump();
  s.send("x");
  // The hang-up follows the dial directly, with no "+++" between: NO CARRIER has ended the
  // connection.
  ASSERT_TRUE(modem.wait_for(kDoeDial + "ATH0\r"));
  ASSERT_TRUE(s.wait_for_text_gone("< Dialing ......>"));
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// A UTF-8 directory whose name holds a character CP437 lacks (shown as a small square): the
// timed call and the incoming one are logged under the name as written, and Ctrl-R finds both.
TEST(CallsRemembered, CtrlRFindsTheCallsOfANameCp437Lacks) {
  ScratchFolder folder;
  FakeModem modem;
  // The name is 13 characters but 15 bytes in UTF-8, and the blanks after it are counted in
  // characters, bringing the number to the same column as in the other entries. Ü's small form is
  // in CP437, Ł is not.
  const std::string line = "Łukasz Müller        (617) 555-0102";
  write_file(folder / "telvanto.dir", line + "\n");
  TestConfig config;
  config.init_string = "ATE0V1";
  write_config(folder / "tvconfig.dat", config);
  // Set up by hand because dialer_on would write kEntries as the directory.
  PtyOptions options = telvanto_options(folder);
  options.env.emplace_back("TELVANTO_COM1", modem.path());
  TerminalSession s(options);
  ASSERT_TRUE(wait_ready(s));
  ASSERT_TRUE(modem.wait_for("ATE0V1"));
  s.send(key::kF5);
  ASSERT_TRUE(s.wait_for_text("The time is now")) << s.screen_dump();
  s.send("x");
  ASSERT_TRUE(s.wait_for([&] { return log_of(folder).find("Time elapsed") != std::string::npos; }));
  s.send("y");
  ASSERT_TRUE(s.wait_for_text_gone("<Time Log>"));
  modem.answer("\r\nRING\r\nNMBR = 6175550102\r\n\r\nRING\r\n");
  ASSERT_TRUE(log_holds(s, folder, "Incoming:Łukasz Müller")) << log_of(folder);
  s.send(std::string(kCtrlR));
  // The timed call and the incoming one both count, so each was logged under a name that still
  // matches the entry, although the screen cannot show its first letter.
  ASSERT_TRUE(s.wait_for_text("2 calls, 00:00:0")) << log_of(folder) << s.screen_dump();
  EXPECT_TRUE(s.contains("            in ")) << s.screen_dump();
  s.send(key::kEsc);
  ASSERT_TRUE(s.wait_for_text_gone("2 calls"));
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// A caller not in the directory sends a name that sets the window title, clears the screen
// and turns the line around: the log holds it with each of those characters as a '?', in a
// CP437 directory (whose log takes the name's bytes) and in a UTF-8 one (which writes CP437
// glyphs) alike, sent as NAME or inside a message.
TEST(CallsRemembered, ACallersNameReachesTheLogClean) {
  const std::string hostile =
      "\x1b]0;PWNED\x07\x1b[2J \xE2\x80\xAE"
      "evil\x9B"
      "31m\x7F!";
  const std::string cleaned = "?]0;PWNED??[2J ?evil?31m?!";
  const std::string multiple =
      std::string("\x02\x0A", 2) + "2125559876" + "\x07" + static_cast<char>(hostile.size()) + hostile;
  const struct {
    const char* what;
    std::string directory;
    std::string report;
  } cases[] = {
      {"CP437 directory, NAME", "M\x81ller, Hans       555-0199\n", "NMBR = 2125559876\r\nNAME = " + hostile + "\r\n"},
      {"UTF-8 directory, NAME", "M\xC3\xBCller, Hans       555-0199\n",
       "NMBR = 2125559876\r\nNAME = " + hostile + "\r\n"},
      {"CP437 directory, message", "M\x81ller, Hans       555-0199\n", "MESG = " + message('\x80', multiple) + "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder;
    FakeModem modem;
    write_file(folder / "telvanto.dir", c.directory);
    TestConfig config;
    config.init_string = "ATE0V1";
    write_config(folder / "tvconfig.dat", config);
    PtyOptions options = telvanto_options(folder);
    options.env.emplace_back("TELVANTO_COM1", modem.path());
    TerminalSession s(options);
    ASSERT_TRUE(wait_ready(s));
    ASSERT_TRUE(modem.wait_for("ATE0V1"));
    modem.answer("\r\nRING\r\n" + c.report + "\r\nRING\r\n");
    ASSERT_TRUE(log_holds(s, folder, "2125559876 \n")) << log_of(folder);
    const std::string log = log_of(folder);
    EXPECT_NE(log.find("\nIncoming:" + cleaned + " Time Start: "), std::string::npos) << log;
    const auto raw =
        std::find_if(log.begin(), log.end(), [](unsigned char b) { return b != '\n' && (b < 0x20 || b > 0x7E); });
    EXPECT_EQ(raw, log.end()) << "a raw byte at " << raw - log.begin() << " of " << log;
    EXPECT_TRUE(quit_through_exit_menu(s));
  }
}

// A disk that fills up: a tmpfs of a few pages mounted on the folder, in a mount namespace
// of this test's own, filled to the last byte but the log's own page.
class FullDisk {
 public:
  explicit FullDisk(const std::filesystem::path& folder) : folder_(folder) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    mounted_ = ::mount("tvfull", folder.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
  }
  ~FullDisk() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  bool mounted() const { return mounted_; }
  // Takes every byte left.
  bool fill() const {
    const int fd = ::open((folder_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string block(512, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {}
    const bool full = errno == ENOSPC;
    ::close(fd);
    return fd >= 0 && full;
  }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

// F5 on a full disk: the record goes in whole or not at all, and a box says that it did not.
TEST(CallsRemembered, ACallRecordThatDoesNotFitIsNotWrittenAndTheBoxSaysSo) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs";
  for (const std::size_t log_size : {std::size_t{4096}, std::size_t{4040}}) {
    SCOPED_TRACE(log_size);
    ScratchFolder folder;
    const FullDisk disk(folder.path());
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs could be mounted here";
    FakeModem modem;
    const std::string old_log = std::string(log_size - 1, '-') + "\n";
    write_file(folder / "telvanto.log", old_log);
    PtyOptions options = dialer_on(folder, modem, TestConfig{});
    ASSERT_TRUE(disk.fill());
    TerminalSession s(options);
    ASSERT_TRUE(wait_ready(s));
    ASSERT_TRUE(modem.wait_for("ATE0V1"));
    s.send(key::kF5);
    ASSERT_TRUE(s.wait_for_text("The time is now")) << s.screen_dump();
    s.send("x");
    s.send("y");
    ASSERT_TRUE(s.wait_for_text("< Call Not Logged >")) << s.screen_dump();
    EXPECT_TRUE(s.contains("The record of this call did not fit in telvanto.log:")) << s.screen_dump();
    EXPECT_TRUE(s.contains("No space left on device. Nothing of it was written.")) << s.screen_dump();
    EXPECT_EQ(log_of(folder), old_log);
    s.send(key::kEnter);
    ASSERT_TRUE(s.wait_for_text_gone("< Call Not Logged >"));
    EXPECT_TRUE(quit_through_exit_menu(s));
  }
}

// The caller's entry is deleted while it still rings: the record keeps the name it had.
TEST(CallsRemembered, CallerWhoseEntryIsDeletedWhileItRings) {
  ScratchFolder folder;
  FakeModem modem;
  const TestConfig theme = distinct_theme();
  TerminalSession s(dialer_on(folder, modem, theme));
  ASSERT_TRUE(wait_ready(s));
  ASSERT_TRUE(modem.wait_for("ATE0V1"));
  modem.answer("\r\nRING\r\nNMBR = 5550184900\r\n");
  ASSERT_TRUE(title_end_shows(s, "Poe, Edgar")) << s.screen_dump();
  ASSERT_TRUE(wait_for_list_view(s, kEntries, 0, 3, list_colours(theme), highlight_colours(theme)));
  s.send(key::kF4);
  ASSERT_TRUE(s.wait_for_text("Delete This Entry?")) << s.screen_dump();
  s.send(key::kEnter);
  // The text waited for includes the start of the number, as the title bar may still show the
  // caller's name alone while the entry is gone from the list.
  ASSERT_TRUE(s.wait_for_text_gone("Poe, Edgar           (555)")) << s.screen_dump();
  // This RING comes after the deletion, so the name in the record has to come from what was found
  // when the report arrived.
  modem.answer("\r\nRING\r\n");
  ASSERT_TRUE(log_holds(s, folder, "Incoming:Poe, Edgar           () -")) << log_of(folder);
  // The deletion has changed the directory, so leaving asks about the change; the plain exit
  // helper does not fit here.
  EXPECT_TRUE(forget_the_change_on_exit(s));
  EXPECT_TRUE(exited_with(s, 0));
}

// The clock text the log gives a time: "hh:mm:ss AM".
std::string clock_of(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  char text[16];
  std::strftime(text, sizeof text, "%I:%M:%S %p", &local);
  return text;
}

std::string time_start_in(const std::string& log) {
  const std::size_t at = log.find("Time Start: ");
  return at == std::string::npos ? std::string{} : log.substr(at + 12, 11);
}

// A caller rings while the entry editor is open and then while its question is: the caller
// shows at once over both, the bar stays on the entry edited, and the record starts at the
// first RING, not at the ring that completed the report.
TEST(CallsRemembered, ACallerShowsAtOnceBehindAnyBoxAndTheBarStaysOnTheEntryEdited) {
  ScratchFolder folder;
  FakeModem modem;
  const TestConfig theme = distinct_theme();
  TerminalSession s(dialer_on(folder, modem, theme));
  ASSERT_TRUE(wait_ready(s));
  ASSERT_TRUE(modem.wait_for("ATE0V1"));
  s.send(key::kDown);
  ASSERT_TRUE(wait_for_list_view(s, kEntries, 0, 1, list_colours(theme), highlight_colours(theme)));
  s.send(key::kF2);
  ASSERT_TRUE(s.wait_for([&] { return s.cursor_visible() && s.cursor_row() == 3; })) << s.screen_dump();
  const std::time_t first_ring = std::time(nullptr);
  modem.answer("\r\nRING\r\n");
  EXPECT_TRUE(title_end_shows(s, "RING", 2s)) << "shown while the editor is open\n" << s.screen_dump();
  std::this_thread::sleep_for(3s);
  modem.answer("\r\nNMBR = 6175550102\r\n");
  EXPECT_TRUE(title_end_shows(s, "Doe, Jane", 2s)) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text("< Keep Changes? >")) << s.screen_dump();
  std::this_thread::sleep_for(1s);
  modem.answer("\r\nRING\r\n");
  ASSERT_TRUE(log_holds(s, folder, "Incoming:" + kDoeName)) << log_of(folder);
  const std::string start = time_start_in(log_of(folder));
  EXPECT_TRUE(start == clock_of(first_ring) || start == clock_of(first_ring + 1))
      << "the record starts at the first RING, " << clock_of(first_ring) << ": " << log_of(folder);
  EXPECT_TRUE(title_end_shows(s, "Doe, Jane")) << "over the question too\n" << s.screen_dump();
  s.send(std::string(key::kDown) + std::string(key::kEnter));  // "Oops, Undo Changes"
  ASSERT_TRUE(s.wait_for_text_gone("< Keep Changes? >")) << s.screen_dump();
  EXPECT_TRUE(wait_for_list_view(s, kEntries, 0, 1, list_colours(theme), highlight_colours(theme)))
      << "the bar stays on the entry edited";
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// A report with only a name shows the name; a withheld name is no name. With a directory
// file given on the command line, its name is back on the title bar once the caller goes.
TEST(CallsRemembered, ANameOnlyReportShowsTheNameAndTheFilesNameComesBack) {
  ScratchFolder folder;
  FakeModem modem;
  const TestConfig theme = distinct_theme();
  std::filesystem::create_directory(folder / "de");
  PtyOptions options = dialer_on(folder, modem, theme);
  std::filesystem::rename(folder / "telvanto.dir", folder / "de" / "telvanto.dir");
  options.argv.push_back("de/telvanto.dir");
  TerminalSession s(options);
  ASSERT_TRUE(wait_ready(s));
  ASSERT_TRUE(modem.wait_for("ATE0V1"));
  const std::string title = s.row_text(1);
  ASSERT_NE(title.find("telvanto.dir"), std::string::npos) << "the file's name is on the title bar: " << title;
  modem.answer("\r\nRING\r\nDATE = 0704\r\nTIME = 1405\r\nNAME = MUELLER J\r\n");
  ASSERT_TRUE(title_end_shows(s, "MUELLER J")) << s.screen_dump();
  modem.answer("\r\nRING\r\n");
  EXPECT_TRUE(log_holds(s, folder / "de", "Incoming:MUELLER J Time Start: ")) << log_of(folder / "de");
  EXPECT_TRUE(title_end_shows(s, "MUELLER J")) << "a later RING keeps the name\n" << s.screen_dump();
  EXPECT_TRUE(s.wait_for([&] { return s.row_text(1) == title; }, 9s)) << "the title bar as before the call:\n"
                                                                      << title << "\n"
                                                                      << s.row_text(1);
  EXPECT_TRUE(cells_have(s, 1, 1, 80, title_colours(theme)));
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// The last try is an ordinary dial: its BUSY shows, no further dial, a key hangs up.
TEST(CallsRemembered, TheLastTryWaitsForTheKey) {
  ScratchFolder folder;
  FakeModem modem;
  TerminalSession s(dialer_on(folder, modem, {}, {{"TELVANTO_REDIAL_DELAY", "1"}, {"TELVANTO_REDIAL_TRIES", "2"}}));
  ASSERT_TRUE(wait_ready(s));
  ASSERT_TRUE(modem.wait_for("ATE0V1"));
  modem.answer("\r\nOK\r\n");  // to the init string
  s.send(std::string(key::kDown) + std::string(key::kDown));
  s.send(key::kEnter);
  ASSERT_TRUE(modem.wait_for(kDoeDial));
  modem.answer("\r\nBUSY\r\n");
  ASSERT_TRUE(s.wait_for([&] { return count_of(modem.received(), kDoeDial) == 2; }, 5s)) << modem.received();
  ASSERT_TRUE(s.wait_for_text("< Wait for Ring.... 2 of 2 >")) << s.screen_dump();
  modem.answer("\r\nBUSY\r\n");
  ASSERT_TRUE(title_end_shows(s, "BUSY")) << s.screen_dump();
  // One hang-up is there already, from the first BUSY. A second within two seconds, twice the
  // delay, would mean that the dialer did not wait for the key.
  EXPECT_FALSE(s.wait_for([&] { return count_of(modem.received(), "ATH0\r") > 1; }, 2s))
      << "the last try hangs up on the key only: " << modem.received();
  EXPECT_TRUE(s.contains("< Wait for Ring.... 2 of 2 >")) << s.screen_dump();
  s.send("x");
  // Counted rather than waited for by text, since an "ATH0" from the first try is in the modem's
  // input already.
  ASSERT_TRUE(s.wait_for([&] { return count_of(modem.received(), "ATH0\r") == 2; })) << modem.received();
  ASSERT_TRUE(s.wait_for_text_gone("< Dialing ......>"));
  EXPECT_EQ(count_of(modem.received(), "ATDT"), 2) << modem.received();
  EXPECT_TRUE(quit_through_exit_menu(s));
}

}  // namespace
