/*
 * Plays the modem through a pseudo-terminal and gives tests a temporary working folder and
 * whole-file reads and writes. The constructor opens both ends and keeps them until hang_up(): the
 * program uses the slave by its path, while received() and answer() work on the master. What
 * arrives piles up in one string, so each call to received() returns the whole history.
 */
#include "tests/unit/fake_modem.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

FakeModem::FakeModem() {
  // On failure both descriptors stay -1 and the path empty.
  if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) return;
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  termios raw{};
  ::tcgetattr(slave_, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(slave_, TCSANOW, &raw);
  path_ = ::ttyname(slave_);
}

FakeModem::~FakeModem() { hang_up(); }

const std::string& FakeModem::received() {
  std::array<char, 4096> bytes{};
  // The master is non-blocking, so the loop ends once nothing more is waiting.
  for (ssize_t n; master_ >= 0 && (n = ::read(master_, bytes.data(), bytes.size())) > 0;)
    received_.append(bytes.data(), static_cast<std::size_t>(n));
  return received_;
}

void FakeModem::answer(std::string_view bytes) {
  if (master_ >= 0) (void)!::write(master_, bytes.data(), bytes.size());
}

termios FakeModem::line() const {
  termios t{};
  ::tcgetattr(slave_, &t);
  return t;
}

void FakeModem::hang_up() {
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  // The -1 makes a second call, such as the destructor's, do nothing.
  master_ = slave_ = -1;
}

ScratchFolder::ScratchFolder() {
  std::array<char, PATH_MAX> cwd{};
  if (::getcwd(cwd.data(), cwd.size()) != nullptr) previous_ = cwd.data();
  std::string pattern = (std::filesystem::temp_directory_path() / "telvanto-unit-XXXXXX").string();
  if (::mkdtemp(pattern.data()) != nullptr && ::chdir(pattern.c_str()) == 0) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  // Leaves the folder before deleting it, so the process keeps a valid current folder.
  if (!previous_.empty()) (void)!::chdir(previous_.c_str());
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_whole_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
