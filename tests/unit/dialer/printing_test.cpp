// Printing: the ready test on the status bits, the error box and the beep, the bytes of a
// job, and the file printer's status and output on real paths.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dialer/dialer_settings.h"
#include "dialer/directory_screen.h"
#include "dialer/printing.h"
#include "directory/directory.h"
#include "directory/directory_file.h"
#include "platform/headless/headless.h"
#include "platform/pc/video.h"
#include "platform/printing/printer.h"
#include "tests/support/scratch_folder.h"
#include "tests/unit/fixtures/scripted_keys.h"
#include "tui/input.h"

namespace {

std::uint8_t scripted_status = 0x90;
std::vector<std::string> jobs;
std::uint8_t status_of_script() { return scripted_status; }
bool job_taken = true;
bool record_job(std::string_view job) {
  jobs.emplace_back(job);
  return job_taken;
}

std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

class PrintingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_install();
    input_reset();
    directory_clear();
    dialer_config() = config_defaults();
    load_config();
    jobs.clear();
    job_taken = true;
    printing_use_port({status_of_script, record_job});
  }
  void TearDown() override {
    printing_use_platform_printer();
    directory_clear();
  }
  void fill(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) insert_entry(directory().entry_count, padded(line).c_str());
  }
};

TEST(PrinterReady, StatusBits) {
  struct Case {
    std::uint8_t status;
    bool ready;
  };
  const Case cases[] = {
      {0x90, true},  {0xD6, true},  // acknowledge and the unused bits 1, 2 are not looked at
      {0xB0, false}, {0x80, false}, {0x10, false}, {0x18, false}, {0x91, false}, {0x98, false}, {0x00, false},
  };
  for (const Case& c : cases) EXPECT_EQ(printer_ready(c.status), c.ready) << std::hex << int(c.status);
}

TEST_F(PrintingTest, F6ChecksTheStatusFirst) {
  fill({"Alpha 555-0100", "Beta 555-0101"});
  struct Case {
    std::uint8_t status;
    bool printed;
  };
  for (const Case c : {Case{0x90, true}, Case{0xB0, false}, Case{0x80, false}, Case{0x18, false}}) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.status));
    jobs.clear();
    scripted_status = c.status;
    open_directory_screen();
    const CellMemory before = video_cells();
    const int bells = headless_bells();
    bool box_seen = false;
    if (!c.printed) {
      headless_then([&] {
        box_seen = headless_row(12).find("Please check printer for power or online condition") != std::string::npos &&
                   headless_row(10).find("< ERROR DETECTED >") != std::string::npos;
      });
      then_key('x');  // any key goes on
    }
    act_on_input(kF6);
    EXPECT_EQ(headless_pending_steps(), 0u);
    EXPECT_EQ(box_seen, !c.printed);
    EXPECT_EQ(headless_bells() - bells, c.printed ? 0 : 3);
    EXPECT_EQ(jobs.size(), c.printed ? 1u : 0u) << "no byte goes to a printer that is not ready";
    EXPECT_EQ(video_cells(), before) << headless_dump();
  }
}

TEST_F(PrintingTest, EachEntryGoesOutWithAllItsCharactersAndALineFeed) {
  fill({"Alpha 555-0100", "", "Gamma   (555) 0102   trailing blanks kept"});
  directory().entries[1]->text[40] = '\0';  // a zero byte inside an entry is a character too
  print_lines(directory().entries);
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_EQ(jobs[0].size(), 3u * 81);
  std::string expected;
  for (const auto& entry : directory().entries) expected += std::string(entry->text.data(), 80) + "\n";
  EXPECT_EQ(jobs[0], expected);
}

// Each entry goes out in the directory file's own encoding, as a save writes it, padded to
// 80 characters: a UTF-8 file's untouched entry as its bytes, a changed one as the UTF-8 of
// what it shows; a CP437 file's bytes unchanged.
TEST_F(PrintingTest, EntriesGoOutInTheFilesEncoding) {
  const ScratchFolder scratch(ScratchFolder::Current::yes);
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> printed;
  };
  const Case cases[] = {
      {"UTF-8",
       "M\xC3\xBCller 555-0100\nPlain 555-0101   \n\xE2\x82\xAC sign\n",  // the euro sign is not in CP437
       {"M\xC3\xBCller 555-0100", "Plain 555-0101", "\xE2\x82\xAC sign", "K\xC3\xBChne"}},
      {"CP437",
       "M\x81ller 555-0100\nPlain 555-0101   \n\xFE sign\n",
       {"M\x81ller 555-0100", "Plain 555-0101", "\xFE sign", "K\x81hne"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file("telvanto.dir", c.file);
    LoadReport report;
    ASSERT_EQ(open_directory_file("telvanto.dir", report), DirectoryOpen::loaded);
    ASSERT_TRUE(insert_entry(directory().entry_count, padded("K\x81hne").c_str()));  // a changed entry
    jobs.clear();
    ASSERT_TRUE(print_lines(directory().entries));
    ASSERT_EQ(jobs.size(), 1u);
    std::string expected;
    for (const std::string& entry : c.printed) {
      const std::size_t width = static_cast<std::size_t>(std::count_if(entry.begin(), entry.end(), [&](char ch) {
        return std::string_view(c.name) != "UTF-8" || (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
      }));
      expected += entry + std::string(80 - width, ' ') + "\n";
    }
    EXPECT_EQ(jobs[0], expected);
  }
}

// A job the printer does not take after its check passed: the beep and the error box,
// never a silent success.
TEST_F(PrintingTest, AJobThePrinterDoesNotTakeShowsTheErrorBox) {
  fill({"Alpha 555-0100"});
  scripted_status = 0x90;
  job_taken = false;
  open_directory_screen();
  const CellMemory before = video_cells();
  const int bells = headless_bells();
  bool box_seen = false;
  headless_then([&] {
    box_seen = headless_row(12).find("Please check printer for power or online condition") != std::string::npos;
  });
  then_key('x');
  act_on_input(kF6);
  EXPECT_EQ(headless_pending_steps(), 0u);
  EXPECT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(box_seen);
  EXPECT_EQ(headless_bells() - bells, 3);
  EXPECT_EQ(video_cells(), before) << headless_dump();
}

TEST_F(PrintingTest, AnEmptyDirectorySendsNothing) {
  scripted_status = 0x90;
  open_directory_screen();
  act_on_input(kF6);
  EXPECT_TRUE(jobs.empty());
}

class FilePrinterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch.made()); }
  void TearDown() override { ::unsetenv("TELVANTO_PRINTER"); }
  void use(const std::filesystem::path& path) { ::setenv("TELVANTO_PRINTER", path.c_str(), 1); }
  const ScratchFolder scratch;
  const std::filesystem::path folder = scratch.path();
};

TEST_F(FilePrinterTest, StatusOfPaths) {
  std::ofstream(folder / "existing") << "x";
  struct Case {
    const char* name;
    std::filesystem::path path;
    bool ready;
  };
  const Case cases[] = {
      {"a file", folder / "existing", true},
      {"a file not made yet", folder / "new.prn", true},
      {"a character device without a status", "/dev/null", true},
      {"a folder", folder, false},
      {"a file in a missing folder", folder / "missing" / "out.prn", false},
  };
  for (const Case& c : cases) {
    use(c.path);
    EXPECT_EQ(printer_ready(printer_status()), c.ready) << c.name;
  }
}

TEST_F(FilePrinterTest, JobsAreAppendedUnchanged) {
  const auto path = folder / "out.prn";
  use(path);
  const std::string first("one\nt\x00o\n", 8), second = "\xB3three\n";
  ASSERT_TRUE(printer_print(first));
  ASSERT_TRUE(printer_print(second));
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), first + second);
  use(folder / "missing" / "out.prn");
  EXPECT_FALSE(printer_print(first));
}

// A FIFO whose reader went away after the status check found one: the job is refused at
// once instead of waiting for ever for a reader.
TEST_F(FilePrinterTest, AFifoWithoutAReaderRefusesTheJobAtOnce) {
  const auto path = folder / "printer.fifo";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  use(path);
  EXPECT_FALSE(printer_ready(printer_status()));
  auto done = std::make_shared<std::promise<bool>>();
  std::future<bool> printed = done->get_future();
  std::thread([done] { done->set_value(printer_print("job\n")); }).detach();
  ASSERT_EQ(printed.wait_for(std::chrono::seconds{10}), std::future_status::ready) << "the job waits for a reader";
  EXPECT_FALSE(printed.get());
}

}  // namespace
