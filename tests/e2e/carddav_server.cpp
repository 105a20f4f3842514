/*
 * Runs a throwaway Radicale server as a child process and drives vdirsyncer, khard and curl
 * against it through the shell. The CardDavServer constructor prepares the storage folder and
 * login file, forks the server and waits for its port to answer, while the destructor stops it.
 * Checks on the stored cards read the server's files directly, whereas put goes over HTTP. A Desk
 * writes its configuration from a server's URL, so that server must be constructed first and stay
 * alive while the desk syncs.
 */
#include "tests/e2e/carddav_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

constexpr const char* kUser = "desk";
constexpr const char* kPassword = "throwaway";

// Wraps text as one shell word. A single quote can't occur inside single quotes, so each one
// closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char ch : text) out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return out + "'";
}

bool on_path(const char* name) { return run_shell(std::string("command -v ") + name + " >/dev/null") == 0; }

// Binding to port 0 makes the kernel pick an unused port, which getsockname then reads back.
// Returns 0 if either call fails.
int free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

bool answers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

std::string uid_of(const std::string& card) {
  const std::size_t at = card.find("\nUID:");
  if (at == std::string::npos) return {};
  // With the line break before UID at 10 and the value a1, the value starts at 15 and end is 17,
  // giving length 2. If no line break follows, substr clamps the oversized length to the end of
  // the card.
  const std::size_t end = card.find_first_of("\r\n", at + 5);
  return card.substr(at + 5, end - at - 5);
}

}  // namespace

int run_shell(const std::string& command, std::string* output) {
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  char buffer[4096];
  // Reads to end of file before pclose, so a command with much output can't block on a full pipe.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  const int status = ::pclose(pipe);
  if (output != nullptr) *output = text;
  // A command ended by a signal gives 128 plus its number, as shells do: SIGTERM (15) gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

CardDavServer::CardDavServer() {
  for (const char* tool : {"radicale", "vdirsyncer", "khard", "curl"}) {
    if (!on_path(tool)) {
      unavailable_ = std::string(tool) + " is not installed (scripts/deps.sh test)";
      // Returning here leaves pid_ at -1, so the destructor has nothing to stop.
      return;
    }
  }
  std::filesystem::create_directories(book_folder());
  // Radicale takes a folder for an address book by this tag.
  std::ofstream(book_folder() / ".Radicale.props") << "{\"tag\": \"VADDRESSBOOK\"}";
  std::ofstream(folder_ / "users") << kUser << ":" << kPassword << "\n";
  port_ = free_port();
  const std::string hosts = "127.0.0.1:" + std::to_string(port_);
  const std::string users = (folder_ / "users").string(), storage = (folder_ / "collections").string();
  const std::string log = (folder_ / "radicale.log").string();
  pid_ = ::fork();
  if (pid_ == 0) {
    std::FILE* out = std::fopen(log.c_str(), "a");
    if (out != nullptr) {
      ::dup2(::fileno(out), STDOUT_FILENO);
      ::dup2(::fileno(out), STDERR_FILENO);
    }
    ::execlp("radicale", "radicale", "--config", "", "--server-hosts", hosts.c_str(), "--auth-type", "htpasswd",
             "--auth-htpasswd-filename", users.c_str(), "--auth-htpasswd-encryption", "plain",
             "--storage-filesystem-folder", storage.c_str(), "--rights-type", "owner_only", "--logging-level",
             "warning", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Polls for about 5 seconds at most (200 tries, 25 ms apart) and goes on as soon as a connection
  // succeeds.
  for (int tries = 0; tries < 200 && !answers(port_); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  if (!answers(port_)) unavailable_ = "radicale did not start: see " + log;
}

CardDavServer::~CardDavServer() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  // Waiting reaps the child and ensures it has exited before folder_, destroyed after this body,
  // goes away.
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

std::filesystem::path CardDavServer::book_folder() const {
  return folder_ / "collections" / "collection-root" / kUser / "office";
}

std::string CardDavServer::address_book_url() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/" + kUser + "/office/";
}

std::set<std::string> CardDavServer::uids() const {
  std::set<std::string> found;
  for (const auto& item : std::filesystem::directory_iterator(book_folder())) {
    // Dot files such as .Radicale.props are not cards.
    if (item.path().filename().string().starts_with('.')) continue;
    found.insert(uid_of(read_file(item.path())));
  }
  return found;
}

std::string CardDavServer::card(const std::string& uid) const {
  for (const auto& item : std::filesystem::directory_iterator(book_folder())) {
    if (item.path().filename().string().starts_with('.')) continue;
    const std::string bytes = read_file(item.path());
    if (uid_of(bytes) == uid) return bytes;
  }
  return {};
}

int CardDavServer::put(const std::string& name, const std::string& card) const {
  const std::filesystem::path file = folder_ / "put.vcf";
  std::ofstream(file, std::ios::binary) << card;
  std::string status;
  // If-None-Match: * makes the PUT create only, so an existing name is refused, not overwritten.
  // The body is discarded, leaving just the status code to parse.
  run_shell("curl -s -o /dev/null -w '%{http_code}' -u " + std::string(kUser) + ":" + kPassword +
                " -H 'Content-Type: text/vcard' -H 'If-None-Match: *' -T " + quoted(file.string()) + " " +
                quoted(address_book_url() + name),
            &status);
  return std::atoi(status.c_str());
}

// vdir_ is built from folder_, which relies on folder_ being declared first in the class.
Desk::Desk(const CardDavServer& server, const std::string& name) : vdir_(folder_ / name) {
  std::filesystem::create_directories(vdir_);
  std::filesystem::create_directories(folder_ / "status");
  std::ofstream(folder_ / "vdirsyncer.conf")
      << "[general]\nstatus_path = \"" << (folder_ / "status").string() << "/\"\n\n"
      << "[pair office]\na = \"office_local\"\nb = \"office_remote\"\ncollections = null\nconflict_resolution = "
         "null\n\n"
      << "[storage office_local]\ntype = \"filesystem\"\npath = \"" << vdir_.string() << "/\"\nfileext = \".vcf\"\n\n"
      << "[storage office_remote]\ntype = \"carddav\"\nurl = \"" << server.address_book_url() << "\"\n"
      << "username = \"" << kUser << "\"\npassword = \"" << kPassword << "\"\n";
  // /bin/true as editor returns at once, so khard can't hang waiting for someone to edit.
  std::ofstream(folder_ / "khard.conf") << "[addressbooks]\n[[office]]\npath = " << vdir_.string()
                                        << "/\n[general]\ndefault_action = list\neditor = /bin/true\n"
                                        << "merge_editor = /bin/true\n";
  // vdirsyncer wants a pair discovered before its first sync. The empty standard input keeps a
  // prompt from blocking.
  run_shell("vdirsyncer -c " + quoted((folder_ / "vdirsyncer.conf").string()) + " discover office </dev/null");
}

std::string Desk::sync_command() const {
  return "vdirsyncer -c " + quoted((folder_ / "vdirsyncer.conf").string()) + " sync office";
}

int Desk::sync(std::string* output) const { return run_shell(sync_command(), output); }

// The arguments are left unquoted so the shell splits them; callers quote words containing spaces.
// The input travels through a file, so it needs no escaping.
int Desk::khard(const std::string& arguments, const std::string& input, std::string* output) const {
  const std::filesystem::path file = folder_.path() / "khard.input";
  std::ofstream(file, std::ios::binary) << input;
  return run_shell(
      "khard -c " + quoted((folder_ / "khard.conf").string()) + " " + arguments + " < " + quoted(file.string()),
      output);
}
