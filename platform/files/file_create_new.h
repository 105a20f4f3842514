#pragma once
// Writing a file under a name that nothing holds yet, never over a file that is there: the
// way an emergency copy is kept beside the copies made before it.
#include <sys/types.h>

#include <string>
#include <string_view>

struct FileCreateResult {
  bool ok;
  bool name_taken;     // something (a file, a link, a folder) already has the name
  std::string reason;  // for the user when not ok, naming the file as `path` does
};

// Makes a new file at `path` with the permission bits `mode` holding `content`. The content is
// written and flushed in a temporary file beside it (mode 0600 until it is complete), which
// then gets the name only if the name is still free, so the file never shows a part of it.
// Where the file system links no files, the file is created exclusively under its name and
// written there; removed again if that write fails. A symbolic link at `path`, even one to nowhere, counts as taken.
FileCreateResult file_create_new(const std::string& path, std::string_view content, mode_t mode);
