#pragma once
// Following symbolic links in user space the way the kernel's protected-links rule
// (fs.protected_symlinks) follows them for an open: in a sticky folder that anyone may write
// to, only a link that the user or the folder's owner made. A save that resolves links
// itself and renames over the end of the chain would otherwise bypass that rule.
#include <string>

struct ResolvedPath {
  std::string path;     // the file the chain of links ends at (the path itself when no link)
  std::string refusal;  // why the chain is not followed, naming the file as given; empty when it is
};

// The end of the chain of links at `name`. Refused: a link the rule forbids, a link to a file
// that does not exist (a file must never be created through one), a chain that loops.
ResolvedPath resolve_links_as_kernel_would(const std::string& name);
