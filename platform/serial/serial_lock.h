#pragma once
// The UUCP lock file that Linux serial programs take on a device they use:
// <folder>/LCK..<name>, holding the owner's process id as ten digits and a line feed.
#include <sys/types.h>

#include <string>
#include <string_view>

enum class UucpLock {
  taken,     // the file is ours now (a stale one, of a process that is gone, was taken over)
  not_used,  // no such folder, or it cannot be written: nothing to take
  held,      // a live process holds the device
};

// The lock name of a device: its path below /dev with '/' as '_' ("ttyUSB0", "pts_3").
// `device` is the path the links resolve to.
std::string uucp_lock_name(const std::string& device);

// The owner's process id in a lock file's content: ASCII digits, or, in a file of exactly
// four bytes without a line feed, the old binary form (little-endian); 0 when neither.
pid_t uucp_lock_owner(std::string_view content);

// Takes folder/LCK..name for this process; on `taken`, lock_path is the file to release.
UucpLock uucp_lock_take(const std::string& folder, const std::string& name, std::string& lock_path);
// The live process that holds folder/LCK..name, or 0 when none does.
pid_t uucp_lock_owner(const std::string& folder, const std::string& name);
// Removes a lock file taken by uucp_lock_take (only while it still holds our process id).
void uucp_lock_release(const std::string& lock_path);
