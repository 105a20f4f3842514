// Faults injected under the running dialer: a disk that fills up during F9 (the file size
// limit), a read-only directory file, kill -9 in the middle of a save, directories far
// larger than the list holds. The old telvanto.dir is never damaged and the user is told.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"
#include "tests/support/fake_modem.h"

namespace {

constexpr const char* kPrlimit = "/usr/bin/prlimit";
constexpr const char* kSetpriv = "/usr/bin/setpriv";

// `count` entries in descending order, so F8 changes every place; "Person 00000" first
// once sorted.
std::vector<std::string> descending_people(int count) {
  std::vector<std::string> lines;
  for (int k = count - 1; k >= 0; --k) {
    std::array<char, 48> line{};
    std::snprintf(line.data(), line.size(), "Person %05d        555-%04d", k, k % 10000);
    lines.emplace_back(line.data());
  }
  return lines;
}

std::vector<std::string> ascending(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Files in the folder other than these: what a failed or cut-off save left behind. The lock
// file a running dialer keeps beside its directory is no leftover.
std::vector<std::string> other_files(const ScratchFolder& folder, std::initializer_list<std::string_view> expected) {
  std::vector<std::string> others;
  for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
    const std::string name = file.path().filename().string();
    if (name == ".telvanto.dir.lock") continue;
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) others.push_back(name);
  }
  return others;
}

PtyOptions limited(const ScratchFolder& folder, std::string limit, std::vector<std::string> args = {}) {
  PtyOptions options = telvanto_options(folder, std::move(args));
  options.argv.insert(options.argv.begin(), {kPrlimit, std::move(limit)});
  return options;
}

// F8 changed the directory; F9 fails with `reason`; the old file stays; the change is
// still unsaved, so the exit asks about it.
void expect_failed_save_keeps_everything(TerminalSession& s, const ScratchFolder& folder, const std::string& original,
                                         std::string_view reason, const std::vector<std::string>& also_there = {}) {
  s.send(key::kF8);
  ASSERT_TRUE(s.wait_for_text("Person 00000")) << s.screen_dump();
  s.send(key::kF9);
  ASSERT_TRUE(s.wait_for_text("The directory was not saved:")) << s.screen_dump();
  EXPECT_TRUE(s.contains(reason)) << s.screen_dump();
  EXPECT_EQ(read_file(folder / "telvanto.dir"), original);
  EXPECT_EQ(other_files(folder, {"telvanto.dir", "tvconfig.dat"}), also_there) << "a file left behind";
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text_gone("The directory was not saved:")) << s.screen_dump();
  ASSERT_TRUE(forget_the_change_on_exit(s));
  EXPECT_TRUE(exited_with(s, 0));
  EXPECT_TRUE(terminal_restored(s));
  EXPECT_EQ(read_file(folder / "telvanto.dir"), original);
}

// The disk fills up: the file size limit stops the save halfway, whether it writes a new
// file beside telvanto.dir or, for a file with a second hard link, telvanto.dir itself.
// SIGXFSZ must not end the program; the save fails and says why.
TEST(Faults, ADiskFullDuringTheSaveKeepsTheOldFileAndTheChange) {
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "a hard-linked telvanto.dir" : "telvanto.dir");
    ScratchFolder folder;
    const std::string original = directory_text(descending_people(100));
    write_file(folder / "telvanto.dir", original);
    if (linked) std::filesystem::create_hard_link(folder / "telvanto.dir", folder / "other-link");
    write_config(folder / "tvconfig.dat", distinct_theme());
    TerminalSession s(limited(folder, "--fsize=1024"));
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    expect_failed_save_keeps_everything(s, folder, original, "File too large",
                                        linked ? std::vector<std::string>{"other-link"} : std::vector<std::string>{});
    if (linked) {
      EXPECT_EQ(read_file(folder / "other-link"), original);
    }
  }
}

// A filesystem of its own that is full (a small tmpfs in a private mount namespace, the rest
// taken by a filler file), and a save that needs one more page than the old file: the new
// file beside it cannot be written, and a hard-linked telvanto.dir, written in place, must
// not be overwritten halfway. The old file stays whole, the user is told, the change stays.
TEST(Faults, AFullFilesystemStopsTheSaveBeforeTheOldFileIsTouched) {
  if (std::system("unshare -m sh -c 'mount -t tmpfs -o size=4k tmpfs /mnt' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "no private mount namespace with a tmpfs here";
  // Lines of 100 characters each save as two lines, one line end more: the file grows by
  // 300 bytes, past the page the old one ends in.
  std::vector<std::string> lines;
  std::size_t size = 0;
  for (int k = 0; k < 300; ++k) {
    std::array<char, 32> name{};
    std::snprintf(name.data(), name.size(), "Person %05d 555-%04d ", k, k);
    lines.push_back((name.data() + std::string(100, 'x')).substr(0, 100));
    size += 101;
  }
  for (int k = 0; size + 25 < 32768 - 100; ++k, size += 25) {
    std::array<char, 32> line{};
    std::snprintf(line.data(), line.size(), "Short %05d     555-%04d", k, k);
    lines.emplace_back(line.data());
  }
  const std::string original = directory_text(lines);
  ASSERT_EQ(original.size(), size);
  for (const bool linked : {false, true}) {
    SCOPED_TRACE(linked ? "a hard-linked telvanto.dir" : "telvanto.dir");
    ScratchFolder stage;
    write_file(stage / "telvanto.dir", original);
    write_config(stage / "tvconfig.dat", distinct_theme());
    std::filesystem::create_directories(stage / "small");
    std::filesystem::create_directories(stage / "after");
    const std::string script =
        "cd \"$1\" && mount -t tmpfs -o size=64k tmpfs small && cp telvanto.dir tvconfig.dat small/ && cd small &&" +
        std::string(linked ? " ln telvanto.dir other-link &&" : "") +
        " { cat /dev/zero > filler 2>/dev/null; true; } && \"$2\"; code=$?;"
        " cp telvanto.dir ../after/; ls -A > ../after/files; [ -e other-link ] && cp other-link ../after/; exit $code";
    PtyOptions options = telvanto_options(stage);
    options.argv = {"/usr/bin/unshare", "-m", "/bin/sh", "-c", script, "sh", stage.path().string(), TELVANTO_BINARY};
    TerminalSession s(std::move(options));
    ASSERT_TRUE(s.wait_for_text("< Lines Too Long >")) << s.screen_dump();
    s.send(key::kEnter);
    ASSERT_TRUE(s.wait_for_text_gone("< Lines Too Long >")) << s.screen_dump();
    s.send(key::kF8);
    ASSERT_TRUE(s.wait_for_text("Person 00000")) << s.screen_dump();
    s.send(key::kF9);
    ASSERT_TRUE(s.wait_for_text("The directory was not saved:")) << s.screen_dump();
    EXPECT_TRUE(s.contains("No space left on device")) << s.screen_dump();
    s.send(key::kEnter);
    ASSERT_TRUE(forget_the_change_on_exit(s));
    EXPECT_TRUE(exited_with(s, 0));
    EXPECT_EQ(read_file(stage / "after" / "telvanto.dir"), original);
    if (linked) {
      EXPECT_EQ(read_file(stage / "after" / "other-link"), original);
    }
    EXPECT_EQ(read_file(stage / "after" / "files"),
              std::string(linked ? "filler\nother-link\ntelvanto.dir\ntvconfig.dat\n"
                                 : "filler\ntelvanto.dir\ntvconfig.dat\n"))
        << "no temporary file left behind";
  }
}

TEST(Faults, AReadOnlyDirectoryFileIsNotReplaced) {
  ScratchFolder folder;
  const std::string original = directory_text(descending_people(30));
  write_file(folder / "telvanto.dir", original);
  ASSERT_EQ(chmod((folder / "telvanto.dir").c_str(), 0444), 0);
  write_config(folder / "tvconfig.dat", distinct_theme());
  TerminalSession s(telvanto_options(folder));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  expect_failed_save_keeps_everything(s, folder, original, "telvanto.dir is read-only");
}

// The save has begun: a file beside telvanto.dir has appeared (the new one, written and
// then renamed over it), or telvanto.dir itself is changing size.
bool save_under_way(const ScratchFolder& folder, std::uintmax_t old_size) {
  std::error_code error;
  if (std::filesystem::file_size(folder / "telvanto.dir", error) != old_size) return true;
  for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
    if (file.path().filename().string().starts_with(".telvanto.dir")) return true;
  }
  return false;
}

// kill -9 at random moments of the save of a full directory, timed from the moment the
// save shows in the folder: afterwards telvanto.dir is exactly the old file or exactly the
// new one, never a mix or a part.
TEST(Faults, KilledDuringASaveLeavesTheOldFileOrTheNewOneWhole) {
  const std::vector<std::string> lines = descending_people(19999);
  const std::string original = directory_text(lines);
  const std::string saved = directory_text(ascending(lines));
  ASSERT_EQ(saved.size(), original.size());  // only the order changes
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_us(0, 2000);
  int old_seen = 0, new_seen = 0, leftovers = 0, during_write = 0;
  for (int round = 0; round < 12; ++round) {
    const int delay = delay_us(random);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", kill " + std::to_string(delay) + " us into the save");
    ScratchFolder folder;
    write_file(folder / "telvanto.dir", original);
    write_config(folder / "tvconfig.dat", distinct_theme());
    TerminalSession s(telvanto_options(folder));
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    s.send(key::kF8);
    ASSERT_TRUE(s.wait_for_text("Person 00000")) << s.screen_dump();
    s.send(key::kF9);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds{2};
    while (!save_under_way(folder, original.size()) && std::chrono::steady_clock::now() < give_up) {}
    std::this_thread::sleep_for(std::chrono::microseconds{delay});
    during_write += save_under_way(folder, original.size());
    s.send_signal(SIGKILL);
    ASSERT_TRUE(s.wait_exit().has_value());
    const std::string after = read_file(folder / "telvanto.dir");
    EXPECT_TRUE(after == original || after == saved) << after.size() << " bytes, neither file";
    old_seen += after == original;
    new_seen += after == saved;
    leftovers += static_cast<int>(other_files(folder, {"telvanto.dir", "tvconfig.dat"}).size());
  }
  std::printf(
      "kill -9 during a save: %d of 12 still writing when killed; afterwards %d times the old file, "
      "%d times the new one, %d temporary files left\n",
      during_write, old_seen, new_seen, leftovers);
}

// Far more than the list holds: a 25,000-line file and a 10 MB file of one line. The
// program starts, says what it loaded, answers keys, and never writes the file it read.
TEST(Faults, DirectoriesFarLargerThanTheListStillWork) {
  struct Big {
    const char* what;
    std::string text;
    std::string first_entry;
    std::vector<std::string> notices;  // the titles, in the order they come
    std::string lines;                 // what the first notice says of the file's lines
  };
  const std::string one_line(10 * 1024 * 1024, 'x');
  const Big cases[] = {
      {"25,000 lines",
       directory_text(ascending(descending_people(25000))),
       "Person 00000",
       {"< Directory Too Long >"},
       "(the file has 25000 lines)."},
      {"10 MB in one line",
       one_line,
       std::string(80, 'x'),
       {"< Directory Too Long >", "< Lines Too Long >"},
       "(the file has 1 line, which makes more entries)."},
  };
  for (const Big& big : cases) {
    SCOPED_TRACE(big.what);
    ScratchFolder folder;
    write_file(folder / "big.txt", big.text);
    write_config(folder / "tvconfig.dat", distinct_theme());
    TerminalSession s(telvanto_options(folder, {"big.txt"}));
    ASSERT_TRUE(s.wait_for_text("Only the first 19999 entries of big.txt were loaded", std::chrono::seconds{30}))
        << s.screen_dump();
    EXPECT_TRUE(s.contains(big.lines)) << s.screen_dump();
    // Every notice closes with a key; then the list shows the file's first entry. Each key
    // waits for its own notice: one sent early would close the next notice unseen, and an
    // Enter that reached the list would dial.
    for (const std::string& title : big.notices) {
      ASSERT_TRUE(s.wait_for_text(title, std::chrono::seconds{30})) << s.screen_dump();
      s.send(key::kEnter);
      ASSERT_TRUE(s.wait_for_text_gone(title)) << s.screen_dump();
    }
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    EXPECT_TRUE(s.wait_for_text(big.first_entry)) << s.screen_dump();
    EXPECT_TRUE(quit_through_exit_menu(s));
    EXPECT_TRUE(terminal_restored(s));
    EXPECT_EQ(read_file(folder / "big.txt"), big.text);
    EXPECT_FALSE(std::filesystem::exists(folder / "telvanto.dir"));
  }
}

// tvconfig's save where it cannot be done: a folder the user may not write, a read-only
// tvconfig.dat, a disk that fills up. "FILE ERROR" once the terminal is back, exit code 1,
// the old file whole, no temporary file left.
TEST(Faults, ATvconfigSaveThatCannotBeDoneKeepsTheOldFile) {
  if (!std::filesystem::exists(kSetpriv)) GTEST_SKIP() << "setpriv (util-linux) is missing";
  struct Fault {
    const char* what;
    std::vector<std::string> wrapper;
    mode_t file_mode;
  };
  const Fault faults[] = {
      // Owned by root, readable by all; the program runs as nobody.
      {"a folder that cannot be written", {kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups"}, 0644},
      {"a read-only tvconfig.dat", {}, 0444},
      {"the disk full", {kPrlimit, "--fsize=50"}, 0644},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    ScratchFolder folder;
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
    const std::string original = config_file_text(distinct_theme());
    write_file(folder / "tvconfig.dat", original);
    ASSERT_EQ(chmod((folder / "tvconfig.dat").c_str(), fault.file_mode), 0);
    TerminalSession s(tvconfig_options(folder, fault.wrapper));
    ASSERT_TRUE(s.wait_for_text("Telvanto configuration program.")) << s.screen_dump();
    s.send("Q");
    s.send(key::kEnter);
    ASSERT_TRUE(s.wait_for_text("Save changes and quit")) << s.screen_dump();
    s.send(key::kEnter);
    EXPECT_TRUE(exited_with(s, 1));
    EXPECT_TRUE(s.contains("FILE ERROR")) << s.screen_dump();
    EXPECT_TRUE(terminal_restored(s));
    EXPECT_EQ(read_file(folder / "tvconfig.dat"), original);
    EXPECT_EQ(other_files(folder, {"tvconfig.dat"}), std::vector<std::string>{});
  }
}

// kill -9 at random moments of tvconfig's save: afterwards tvconfig.dat is exactly the old
// record or exactly the new one. A temporary file it leaves is written over by the next save.
TEST(Faults, TvconfigKilledDuringItsSaveLeavesTheOldFileOrTheNewOneWhole) {
  const TestConfig stored = distinct_theme();
  const std::string original = config_file_text(stored);
  TestConfig changed = stored;
  changed.border_color = 4;
  const std::string saved = config_file_text(changed);
  ASSERT_NE(saved, original);
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_us(0, 3000);
  int old_seen = 0, new_seen = 0, leftovers = 0;
  for (int round = 0; round < 12; ++round) {
    const int delay = delay_us(random);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", kill " + std::to_string(delay) + " us after the key");
    ScratchFolder folder;
    write_file(folder / "tvconfig.dat", original);
    TerminalSession s(tvconfig_options(folder));
    ASSERT_TRUE(s.wait_for_text("Telvanto configuration program.")) << s.screen_dump();
    // Colors, "Border lines", Red.
    s.send("C");
    s.send(key::kEnter);
    ASSERT_TRUE(s.wait_for_text("Menu background")) << s.screen_dump();
    s.send(key::kDown);
    s.send(key::kEnter);
    ASSERT_TRUE(s.wait_for_text("Bright white")) << s.screen_dump();
    for (int i = 0; i < 4; ++i) s.send(key::kDown);
    s.send(key::kEnter);
    ASSERT_TRUE(s.wait_for([&] { return s.fg(6, 8) == 4; })) << s.screen_dump();
    s.send("Q");
    s.send(key::kEnter);
    ASSERT_TRUE(s.wait_for_text("Save changes and quit")) << s.screen_dump();
    s.send(key::kEnter);
    std::this_thread::sleep_for(std::chrono::microseconds{delay});
    s.send_signal(SIGKILL);
    ASSERT_TRUE(s.wait_exit().has_value());
    const std::string after = read_file(folder / "tvconfig.dat");
    EXPECT_TRUE(after == original || after == saved) << after.size() << " bytes, neither file";
    old_seen += after == original;
    new_seen += after == saved;
    const std::vector<std::string> others = other_files(folder, {"tvconfig.dat"});
    for (const std::string& other : others) EXPECT_TRUE(other.starts_with(".tvconfig.dat.")) << other;
    leftovers += static_cast<int>(others.size());
  }
  std::printf(
      "kill -9 during tvconfig's save: afterwards %d times the old file, %d times the new one, "
      "%d temporary files left\n",
      old_seen, new_seen, leftovers);
}

// The call log where it cannot be written: a folder the user may not write (no log yet), a
// log the user may not append to, a disk that fills up in the middle of the record (the
// file size limit: SIGXFSZ must not end the program outside a save either). The timer or
// its error box (and the box saying that the cut record was not written), then the program
// goes on with its unsaved change.
TEST(Faults, ACallLogThatCannotBeWrittenLeavesTheProgramWorking) {
  if (!std::filesystem::exists(kSetpriv)) GTEST_SKIP() << "setpriv (util-linux) is missing";
  const std::string old_log = "an earlier record\n";
  struct Fault {
    const char* what;
    std::vector<std::string> wrapper;
    bool log_exists;
    bool refused;  // the error box rather than the timer
  };
  const std::vector<std::string> as_nobody = {kSetpriv, "--reuid=65534", "--regid=65534", "--clear-groups"};
  const Fault faults[] = {
      {"a folder that cannot be written", as_nobody, false, true},
      {"a log that cannot be written", as_nobody, true, true},
      {"the disk full", {kPrlimit, "--fsize=" + std::to_string(old_log.size() + 90)}, true, false},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    ScratchFolder folder;
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
    const std::string original = directory_text(descending_people(20));
    write_file(folder / "telvanto.dir", original);
    write_config(folder / "tvconfig.dat", distinct_theme());
    if (fault.log_exists) write_file(folder / "telvanto.log", old_log);
    PtyOptions options = telvanto_options(folder);
    options.argv.insert(options.argv.begin(), fault.wrapper.begin(), fault.wrapper.end());
    TerminalSession s(std::move(options));
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    s.send(key::kF8);  // a change not saved
    ASSERT_TRUE(s.wait_for_text("Person 00000")) << s.screen_dump();
    s.send(key::kF5);
    if (fault.refused) {
      ASSERT_TRUE(s.wait_for_text("The call log telvanto.log cannot be written")) << s.screen_dump();
      s.send("x");
      ASSERT_TRUE(s.wait_for_text_gone("cannot be written")) << s.screen_dump();
    } else {
      ASSERT_TRUE(s.wait_for_text("The time is now")) << s.screen_dump();
      s.send("x");  // stops the clock; the rest of the record does not fit
      ASSERT_TRUE(s.wait_for_text("Time elapsed")) << s.screen_dump();
      s.send("y");
      ASSERT_TRUE(s.wait_for_text("< Call Not Logged >")) << s.screen_dump();
      EXPECT_TRUE(s.contains("File too large. Nothing of it was written.")) << s.screen_dump();
      s.send("z");
      ASSERT_TRUE(s.wait_for_text_gone("< Call Not Logged >")) << s.screen_dump();
    }
    ASSERT_TRUE(forget_the_change_on_exit(s)) << "the program does not answer any more";
    EXPECT_TRUE(exited_with(s, 0));
    EXPECT_TRUE(terminal_restored(s));
    EXPECT_EQ(read_file(folder / "telvanto.dir"), original);
    if (fault.refused) {
      EXPECT_EQ(std::filesystem::exists(folder / "telvanto.log"), fault.log_exists);
      EXPECT_TRUE(!fault.log_exists || read_file(folder / "telvanto.log") == old_log) << "the log was changed";
    } else {
      EXPECT_EQ(read_file(folder / "telvanto.log"), old_log) << "a record goes in whole or not at all";
    }
  }
}

// The modem's line goes away while the program sits at its list (the fake modem closes
// its end): keys still act, a dial goes into nothing, the program ends as usual.
TEST(Faults, TheModemGoingAwayWhileIdleLeavesTheProgramWorking) {
  ScratchFolder folder;
  FakeModem modem;
  write_file(folder / "telvanto.dir", directory_text(people(5)));
  TestConfig config;
  config.init_string = "ATZ";
  write_config(folder / "tvconfig.dat", config);
  PtyOptions options = telvanto_options(folder);
  // Through a link that goes with the unplug, as /dev/serial/by-id/... does: a pseudo-terminal
  // that gets the same number later is not the modem.
  std::filesystem::create_symlink(modem.path(), folder / "usb-modem");
  options.env.emplace_back("TELVANTO_COM1", (folder / "usb-modem").string());
  TerminalSession s(std::move(options));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  ASSERT_TRUE(modem.wait_for("ATZ")) << modem.received();
  modem.hang_up();
  std::filesystem::remove(folder / "usb-modem");
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text("< No Modem >")) << "no dialing into nothing\n" << s.screen_dump();
  EXPECT_FALSE(s.contains("Pickup Phone and Press any key")) << s.screen_dump();
  s.send("x");
  ASSERT_TRUE(s.wait_for_text_gone("< No Modem >")) << s.screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(s));
  EXPECT_TRUE(terminal_restored(s));
}

// The printer is a pipe (a print filter reading a FIFO) whose reader goes away in the middle
// of a job larger than the pipe holds: the job fails with the printer error box, the program
// goes on (SIGPIPE does not end it), and the directory is as it was.
TEST(Faults, APrinterPipeWhoseReaderGoesAwayMidJobFailsOnlyThatJob) {
  ScratchFolder folder;
  const auto fifo = folder / "printer.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const std::string original = directory_text(descending_people(1000));  // 81,000 bytes to print
  write_file(folder / "telvanto.dir", original);
  write_config(folder / "tvconfig.dat", distinct_theme());
  PtyOptions options = telvanto_options(folder);
  std::erase_if(options.env, [](const auto& entry) { return entry.first == "TELVANTO_PRINTER"; });
  options.env.emplace_back("TELVANTO_PRINTER", fifo.string());
  TerminalSession s(std::move(options));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();

  s.send(key::kF6);
  std::array<char, 4096> buffer{};
  ASSERT_TRUE(s.wait_for([&] { return ::read(reader, buffer.data(), buffer.size()) > 0; })) << "nothing printed";
  ::close(reader);  // the filter ends with the job half read
  ASSERT_TRUE(s.wait_for_text("Please check printer for power or online condition")) << s.screen_dump();
  s.send("x");
  ASSERT_TRUE(s.wait_for_text_gone("Please check printer for power or online condition")) << s.screen_dump();

  s.send(key::kF10);
  ASSERT_TRUE(wait_for_box(s, kExitMenu)) << "the program does not answer any more\n" << s.screen_dump();
  s.send(key::kEnter);
  EXPECT_TRUE(exited_with(s, 0));
  EXPECT_TRUE(terminal_restored(s));
  EXPECT_EQ(read_file(folder / "telvanto.dir"), original);
}

// Memory runs out while the file named on the command line loads (a lower and lower
// address space limit): the program may fail to start at all, or show what it loaded and
// say so, but it never shows telvanto.dir instead.
// Not built with AddressSanitizer, which reserves more address space than any limit here leaves.
#if !defined(__SANITIZE_ADDRESS__)
TEST(Faults, MemoryRunningOutWhileLoadingNeverShowsAnotherDirectory) {
  ScratchFolder folder;
  std::vector<std::string> lines;
  for (int k = 0; k < 19999; ++k) {
    std::array<char, 96> line{};
    std::snprintf(line.data(), line.size(), "Person %05d %s 555-%04d", k, std::string(48, '.').c_str(), k % 10000);
    lines.emplace_back(line.data());
  }
  write_file(folder / "big.txt", directory_text(lines));
  write_file(folder / "telvanto.dir", "Fallback Person     555-9999\n");
  write_config(folder / "tvconfig.dat", distinct_theme());
  int told = 0;
  for (int mb = 4; mb <= 40; ++mb) {
    SCOPED_TRACE("address space " + std::to_string(mb) + " MB");
    TerminalSession s(limited(folder, "--as=" + std::to_string(mb * 1024 * 1024), {"big.txt"}));
    if (!s.wait_for([&] { return s.contains("F10=Exit"); })) {
      ASSERT_TRUE(s.wait_exit().has_value()) << "neither started nor ended\n" << s.screen_dump();
      continue;  // too little memory to start at all
    }
    EXPECT_TRUE(s.wait_for_text("Person 00000") || s.contains("only its first 0 entries")) << s.screen_dump();
    EXPECT_FALSE(s.contains("Fallback")) << s.screen_dump();
    if (s.contains("Memory ran out while big.txt was loaded:")) ++told;
  }
  EXPECT_GT(told, 0) << "no limit made memory run out while loading: the limits need to be lower";
  EXPECT_EQ(read_file(folder / "telvanto.dir"), "Fallback Person     555-9999\n");
}
#endif

}  // namespace
