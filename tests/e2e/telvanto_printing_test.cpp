// F6 in a real terminal: the directory to a file printer, to the default queue of a print
// scheduler of the test's own, and the error box for a printer or queue that is not ready.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/e2e/dialer_session.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/print_server.h"

namespace {

const Box kPrinterError = {10,
                           13,
                           {"< ERROR DETECTED >", " ", "Please check printer for power or online condition",
                            "and retry print function. ", " ", "<Press any key...>"}};

// What the printer receives for these entries: each with its 80 characters and a line feed.
std::string printed(const std::vector<std::string>& entries) {
  std::string bytes;
  for (const std::string& entry : entries) bytes += padded(entry) + "\n";
  return bytes;
}

// F6 on a printer that is not ready: the beep and the box over the screen, then a key and
// the screen as before.
testing::AssertionResult refused(Dialer& d) {
  TerminalSession& s = d.s();
  const Snapshot before = snapshot(s);
  const std::size_t mark = s.raw_output().size();
  s.send(key::kF6);
  if (auto shown = d.shows(kPrinterError, before); !shown) return shown;
  const std::size_t bells =
      std::count(s.raw_output().begin() + static_cast<std::ptrdiff_t>(mark), s.raw_output().end(), '\a');
  if (bells != 3) return testing::AssertionFailure() << bells << " bells, expected 3";
  s.send("x");
  return d.back_to(before);
}

void use_queue(PtyOptions& options, const PrintServer& server) {
  std::erase_if(options.env, [](const auto& entry) { return entry.first == "TELVANTO_PRINTER"; });
  options.env.emplace_back("CUPS_SERVER", server.socket());
}

TEST(Printing, F6ToAFilePrinter) {
  Dialer d({"Alpha Avery 555-0100", "Bravo Bell  555-0101   trailing", "  Carla Cole 555-0102"});
  TerminalSession& s = d.s();
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  const std::filesystem::path out = d.folder() / "printer.out";
  s.send(key::kF6);
  ASSERT_TRUE(s.wait_for([&] { return std::filesystem::exists(out) && read_file(out).size() == 3 * 81; }))
      << (std::filesystem::exists(out) ? read_file(out).size() : 0) << " bytes";
  EXPECT_EQ(read_file(out), printed(d.entries()));
  EXPECT_TRUE(quit_through_exit_menu(s)) << "printing changes nothing to save";
}

// A UTF-8 directory prints in UTF-8, as its file holds it: each entry padded to 80
// characters (not bytes), then a line feed.
TEST(Printing, AUtf8DirectoryPrintsItsOwnBytes) {
  const std::vector<std::string> entries = {"M\xC3\xBCller 555-0100", "\xE2\x82\xAC Euro Office 555-0101",
                                            "Plain 555-0102"};
  const std::vector<std::size_t> characters = {15, 22, 14};
  Dialer d(entries);
  TerminalSession& s = d.s();
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  std::string expected;
  for (std::size_t k = 0; k < entries.size(); ++k) expected += entries[k] + std::string(80 - characters[k], ' ') + "\n";
  const std::filesystem::path out = d.folder() / "printer.out";
  s.send(key::kF6);
  ASSERT_TRUE(s.wait_for([&] { return std::filesystem::exists(out) && read_file(out).size() == expected.size(); }))
      << (std::filesystem::exists(out) ? read_file(out).size() : 0) << " bytes";
  EXPECT_EQ(read_file(out), expected);
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// A device that takes the open but not the bytes (a full disk, here /dev/full): the job
// fails after the ready check and the user gets the error box.
TEST(Printing, AJobThatCannotBeWrittenShowsTheErrorBox) {
  Dialer d(people(3), distinct_theme(), [](PtyOptions& options) {
    std::erase_if(options.env, [](const auto& entry) { return entry.first == "TELVANTO_PRINTER"; });
    options.env.emplace_back("TELVANTO_PRINTER", "/dev/full");
  });
  ASSERT_TRUE(wait_ready(d.s())) << d.s().screen_dump();
  EXPECT_TRUE(refused(d));
  EXPECT_TRUE(quit_through_exit_menu(d.s()));
}

TEST(Printing, APathThatCannotBeWrittenIsNotReady) {
  Dialer d(people(3), distinct_theme(), [](PtyOptions& options) {
    options.env.emplace_back("TELVANTO_PRINTER", (options.working_dir / "no-such-folder" / "out").string());
  });
  ASSERT_TRUE(wait_ready(d.s())) << d.s().screen_dump();
  EXPECT_TRUE(refused(d));
  EXPECT_FALSE(std::filesystem::exists(d.folder() / "no-such-folder"));
  EXPECT_TRUE(quit_through_exit_menu(d.s()));
}

TEST(Printing, F6ToTheDefaultQueueAndToAQueueNotReady) {
  PrintServer server;
  if (!server.unavailable().empty()) GTEST_SKIP() << "no private print scheduler: " << server.unavailable();
  Dialer d(people(40), distinct_theme(), [&](PtyOptions& options) { use_queue(options, server); });
  TerminalSession& s = d.s();
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();

  const std::string expected = printed(d.entries());
  s.send(key::kF6);
  EXPECT_EQ(server.wait_for_bytes(expected.size()), expected) << "one raw job, the bytes unchanged";

  ASSERT_TRUE(server.stop_queue());
  EXPECT_TRUE(refused(d)) << "a stopped queue";
  ASSERT_TRUE(server.start_queue());
  ASSERT_TRUE(server.reject_jobs());
  EXPECT_TRUE(refused(d)) << "a queue that does not accept jobs";
  EXPECT_EQ(server.captured(), expected) << "nothing more was sent";
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// The queue passes the ready check, then the scheduler refuses the job's document (larger
// than it takes any request): the error box, not a silent success.
TEST(Printing, AJobTheSchedulerRefusesShowsTheErrorBox) {
  PrintServer server("LimitRequestBody 1024\n");
  if (!server.unavailable().empty()) GTEST_SKIP() << "no private print scheduler: " << server.unavailable();
  Dialer d(people(40), distinct_theme(), [&](PtyOptions& options) { use_queue(options, server); });
  ASSERT_TRUE(wait_ready(d.s())) << d.s().screen_dump();
  EXPECT_TRUE(refused(d));
  EXPECT_EQ(server.captured(), "");
  EXPECT_TRUE(quit_through_exit_menu(d.s()));
}

}  // namespace
