#pragma once
// What other writers (vdirsyncer, khard, a second telvanto) do in the vdir's folder, told
// by inotify: the descriptor sits in the program's one wait (platform/host/input_watch.h),
// so a card written, renamed or removed there wakes it, and nothing else does.
#include <string>
#include <vector>

// Starts watching the folder; false where inotify is not there or the wait has no room.
bool vdir_watch_start(const std::string& folder);
void vdir_watch_stop();

// Whether a card of the folder changed since the last call (dot files and names that are
// not *.vcf, such as the temporary files of a save, aside).
bool vdir_watch_changed();

// The names of the cards that changed since the last call, each once; `all` when the
// kernel's queue overflowed and any card may have changed.
std::vector<std::string> vdir_watch_take_names(bool& all);
