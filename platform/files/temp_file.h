#pragma once
// The hidden temporary file a save writes beside the file it replaces:
// <folder>/.<name>.<process id>.XXXXXX. The process id says whose it is, so a file left
// behind by a process that was killed in mid-save can be told from one still being written.
#include <span>
#include <string>

// Creates a new temporary file for `name` in `folder` (mode 0600, opened for writing);
// returns its descriptor, or -1 with errno set. `path` receives its path.
int temp_file_create(const std::string& folder, const std::string& name, std::string& path);

// Removes the temporary files for `name` in `folder` whose process is gone. Only regular
// files of exactly that form and of this user are touched; never one of a live process.
void temp_file_remove_stale(const std::string& folder, const std::string& name);
// The same for several names in one reading of the folder; a `numbered` one also for every
// numbered name after it (`name`.2, `name`.3 ...).
struct StaleTempName {
  std::string name;
  bool numbered = false;
};
void temp_file_remove_stale(const std::string& folder, std::span<const StaleTempName> names);
