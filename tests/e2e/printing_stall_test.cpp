// F6 when the print service or the printer stalls: a scheduler that accepts the connection
// and never answers, a printer FIFO whose reader stops. The printing box is up at once, Esc
// cancels it, a stall ends in the error box after 10 s, and a hang-up while printing still
// saves the unsaved directory beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "tests/e2e/dialer_session.h"
#include "tests/e2e/keys.h"

namespace {

using namespace std::chrono_literals;

// A print server that takes connections into its backlog and never reads or answers.
class SilentServer {
 public:
  explicit SilentServer(const std::filesystem::path& path) : path_(path.string()) {
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
    listening_ =
        fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd_, 16) == 0;
  }
  ~SilentServer() {
    if (fd_ >= 0) ::close(fd_);
  }
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  bool listening() const { return listening_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool listening_ = false;
};

void use_silent_queue(PtyOptions& options, const std::string& socket) {
  std::erase_if(options.env, [](const auto& entry) { return entry.first == "TELVANTO_PRINTER"; });
  options.env.emplace_back("CUPS_SERVER", socket);
}

bool printing_shown(TerminalSession& s) { return s.contains("The directory is on its way to the printer."); }
bool error_shown(TerminalSession& s) { return s.contains("Please check printer for power or online condition"); }

TEST(PrintingStall, ASilentQueueTimesOutInTheErrorBoxAndEscCancels) {
  const ScratchFolder sockets;
  const SilentServer server(sockets / "cups.sock");
  ASSERT_TRUE(server.listening()) << std::strerror(errno);
  Dialer d(people(5), distinct_theme(), [&](PtyOptions& options) { use_silent_queue(options, server.path()); });
  TerminalSession& s = d.s();
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();

  s.send(key::kF6);
  ASSERT_TRUE(s.wait_for([&] { return printing_shown(s); }, 2s)) << s.screen_dump();
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_TRUE(s.wait_for([&] { return error_shown(s); }, 15s)) << "no answer is waited for 10 s\n" << s.screen_dump();
  EXPECT_GE(std::chrono::steady_clock::now() - asked, 9s) << "the queue was given its 10 s";
  EXPECT_FALSE(printing_shown(s)) << s.screen_dump();
  s.send("x");
  ASSERT_TRUE(s.wait_for([&] { return !error_shown(s); }, 2s)) << s.screen_dump();

  s.send(key::kF6);
  ASSERT_TRUE(s.wait_for([&] { return printing_shown(s); }, 2s)) << s.screen_dump();
  s.send(key::kEsc);
  EXPECT_TRUE(s.wait_for([&] { return !printing_shown(s); }, 2s)) << "Esc cancels at once\n" << s.screen_dump();
  EXPECT_FALSE(s.wait_for([&] { return error_shown(s); }, 1s)) << "a cancel is no error\n" << s.screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(s));
}

// The reader takes 100 bytes, then stops reading with the FIFO still open: the job, larger
// than the pipe holds, stalls in the middle of a write.
TEST(PrintingStall, AStalledPrinterEndsInTheErrorBox) {
  std::vector<std::string> entries = people(2000);
  std::filesystem::path fifo;
  std::atomic<bool> done{false};
  std::thread reader;
  Dialer d(entries, distinct_theme(), [&](PtyOptions& options) {
    fifo = std::filesystem::path(std::find_if(options.env.begin(), options.env.end(), [](const auto& e) {
                                   return e.first == "TELVANTO_PRINTER";
                                 })->second);
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    reader = std::thread([&fifo, &done] {
      const int fd = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
      char first[100];
      std::size_t got = 0;
      while (fd >= 0 && got < sizeof first) {
        const ssize_t n = ::read(fd, first + got, sizeof first - got);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      while (!done) std::this_thread::sleep_for(20ms);
      if (fd >= 0) ::close(fd);
    });
  });
  TerminalSession& s = d.s();
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  s.send(key::kF6);
  EXPECT_TRUE(s.wait_for([&] { return printing_shown(s); }, 2s)) << s.screen_dump();
  EXPECT_TRUE(s.wait_for([&] { return error_shown(s); }, 15s)) << "a write without progress ends\n" << s.screen_dump();
  done = true;
  s.send("x");
  EXPECT_TRUE(quit_through_exit_menu(s));
  if (reader.joinable()) {
    const int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // an open still waiting
    reader.join();
    if (unblock >= 0) ::close(unblock);
  }
}

// A hang-up while the job waits on the silent queue: the unsaved change is written beside
// the directory, as at any other moment.
TEST(PrintingStall, AHangUpWhilePrintingStillSavesTheUnsavedDirectory) {
  const ScratchFolder sockets;
  const SilentServer server(sockets / "cups.sock");
  ASSERT_TRUE(server.listening()) << std::strerror(errno);
  std::vector<std::string> entries = people(5);
  std::reverse(entries.begin(), entries.end());
  Dialer d(entries, distinct_theme(), [&](PtyOptions& options) { use_silent_queue(options, server.path()); });
  TerminalSession& s = d.s();
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  s.send(key::kF8);  // sorted: a change not yet saved
  ASSERT_TRUE(s.wait_for_text(people(1)[0])) << s.screen_dump();
  s.send(key::kF6);
  ASSERT_TRUE(s.wait_for([&] { return printing_shown(s); }, 2s)) << s.screen_dump();
  s.send_signal(SIGHUP);
  const std::optional<ExitStatus> status = s.wait_exit(5s);
  ASSERT_TRUE(status.has_value()) << "still printing\n" << s.screen_dump();
  std::vector<std::string> sorted = people(5);
  EXPECT_EQ(read_file(d.folder() / "phones.txt.save"), directory_text(sorted)) << "beside the directory file";
}

}  // namespace
