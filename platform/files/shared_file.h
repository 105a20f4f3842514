#pragma once
// Programs that use one file at the same time (two dialers on one directory, an import
// while a dialer has it open). A hidden lock file beside it, ".<name>.lock", carries two
// record locks: a shared one on its first byte by every program that has the file open,
// and an exclusive one on its second byte while one of them checks and writes the file.
// The locks go with the process, so a program that was killed holds none.
#include <sys/types.h>
#include <functional>
#include <string>
#include <vector>

// Says that this process has the file open, until shared_file_leave(). Quietly does
// nothing where no lock file can be made (a folder the user cannot write).
void shared_file_join(const std::string& path);
// Gives the file up; the last program to leave removes the lock file.
void shared_file_leave();

// Another process that has the file open (its id), or 0 when none is known.
pid_t shared_file_other_user(const std::string& path);
// Every other process that has the file open, lowest id first (those the kernel lists).
std::vector<pid_t> shared_file_other_users(const std::string& path);
// The name of the program running as that process ("telvanto"), or "" when unknown.
std::string process_name(pid_t pid);
// The process as the user is to know it: its program's name (`unknown` when none is known),
// its id, and the user it runs as when that is not this program's user:
// "python3 (process 4242, user nobody)".
std::string process_named(pid_t pid, const std::string& unknown);
// The lock file that stands for the file (".telvanto.dir.lock" beside it).
std::string shared_file_lock_path(const std::string& path);

// How long a turn is waited for at most, in seconds.
inline constexpr int kTurnWaitSeconds = 5;

// Holds the turn to check and write the file for as long as it lives; waits a few seconds
// at most for another program's turn to end, then goes ahead without it. `waiting` is told
// which process holds the turn (0 when not known) once, before the wait begins.
class SharedFileTurn {
 public:
  explicit SharedFileTurn(const std::string& path, const std::function<void(pid_t holder)>& waiting = {});
  ~SharedFileTurn();
  SharedFileTurn(const SharedFileTurn&) = delete;
  SharedFileTurn& operator=(const SharedFileTurn&) = delete;

 private:
  bool held_ = false;
};
