#pragma once
// Replacing a file's content on disk so that a failure never destroys the old content:
// the one way the directory, its emergency copy and tvconfig.dat are saved.
#include <string>
#include <string_view>

struct FileReplaceResult {
  bool ok;
  std::string reason;  // for the user, e.g. "telvanto.dir is read-only", or the system's error text
};

// Gives the file at `path` the content `content`:
// - a symbolic link stays a link, and the file it names (at the end of a chain) gets the
//   content; a path that does not exist yet becomes a new file with 0666 less the umask;
// - a link is followed only where the kernel's protected-links rule would follow it: not in
//   a sticky folder that anyone may write to, unless the saver or the folder's owner owns
//   the link; a link to nothing is refused, never made into a new file;
// - as a rule a new temporary file beside the old one is written, flushed and renamed over
//   it, so the file is at every moment the old content or the new one, never a mix; the
//   temporary files that saves killed in mid-write left are removed first;
// - a file with other hard links, or in a folder where no new file can be made, is written
//   where it is, after the room for the content has been reserved, so that a full disk stops
//   the save before a byte of the old content is touched;
// - the file keeps its owner where allowed and its permission bits, but never the
//   set-user-id, set-group-id and sticky bits;
// - a file without any write permission bit, and a folder, are refused.
// `reason` names the file as `path` does.
FileReplaceResult file_replace(const std::string& path, std::string_view content);
