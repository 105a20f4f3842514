#pragma once
// A CardDAV server of the test's own and the desks that keep vdirs in step with it: Radicale
// on 127.0.0.1 with a throwaway htpasswd and one address book, each desk a vdir with a
// vdirsyncer pair to that address book and a khard configuration for it. Needs the
// radicale, vdirsyncer and khard packages.
#include <sys/types.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/scratch_folder.h"

class CardDavServer {
 public:
  CardDavServer();
  ~CardDavServer();
  CardDavServer(const CardDavServer&) = delete;
  CardDavServer& operator=(const CardDavServer&) = delete;

  // Empty when the server runs; otherwise why it does not.
  const std::string& unavailable() const { return unavailable_; }
  std::string address_book_url() const;
  // The UIDs of the cards the address book holds, as the server stores them.
  std::set<std::string> uids() const;
  // The server's copy of the card with this UID; "" when it has none.
  std::string card(const std::string& uid) const;
  // PUTs a card under a new name; the HTTP status (0 when the request could not be made).
  int put(const std::string& name, const std::string& card) const;

 private:
  std::filesystem::path book_folder() const;

  ScratchFolder folder_;
  int port_ = 0;
  pid_t pid_ = -1;
  std::string unavailable_;
};

class Desk {
 public:
  Desk(const CardDavServer& server, const std::string& name);
  const std::filesystem::path& vdir() const { return vdir_; }
  const std::filesystem::path& folder() const { return folder_.path(); }
  // The command that syncs this desk's vdir with the server.
  std::string sync_command() const;
  // Runs it; the exit code, with vdirsyncer's output in `output`.
  int sync(std::string* output = nullptr) const;
  // Runs khard on the desk's vdir with these arguments (shell words) and this input.
  int khard(const std::string& arguments, const std::string& input, std::string* output = nullptr) const;

 private:
  ScratchFolder folder_;
  std::filesystem::path vdir_;
};

// Runs a shell command line; its exit code, its standard output and error in `output`.
int run_shell(const std::string& command, std::string* output = nullptr);
