#pragma once
// The command that keeps the vdir in step with its server (`vdirsyncer sync office`), run
// after a save in the background: its standard error comes through a pipe that sits in
// the program's one wait, so the screen goes on while it runs and learns at once when it
// has ended.
#include <optional>
#include <string>

// The command the settings name: TELVANTO_SYNC, else the first line of the file "sync" in
// the user's configuration folder (~/.config/telvanto/sync); "" for none.
std::string vdir_sync_command();

// Starts the command through /bin/sh, in a session of its own, with no terminal: its input
// and output are /dev/null. A command still running is run once more when it ends.
// False when it could not be started.
bool vdir_sync_start(const std::string& command);

struct VdirSyncEnd {
  int status = 0;           // the exit code; 128 + the signal number when a signal ended it
  std::string first_error;  // the first line of its standard error that tells of an error, else its first line
};

// Once, when the command has ended (and no run of it is still owed).
std::optional<VdirSyncEnd> vdir_sync_ended();

// What the title bar says of it: "synced", or "sync N: " and the first error line.
std::string vdir_sync_text(const VdirSyncEnd& end);
