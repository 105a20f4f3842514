#pragma once
// Ctrl-R: the calls of one directory entry that telvanto.log remembers, newest first, in a
// message box that scrolls, with their number and total length under them.
#include <string>
#include <string_view>
#include <vector>

#include "modem/call_history.h"

struct DirectoryLine;

// What the log's records of the line are compared with (see call_belongs_to).
EntryCalls entry_calls_of(const DirectoryLine& entry);

// The box's text lines for these calls (newest first): one per call, then the sum.
std::string call_line(const LoggedCall& call);
std::string calls_summary(const std::vector<LoggedCall>& calls);

// Reads the log and shows the box for the entry until Esc, Enter or the right button.
void show_entry_calls(const DirectoryLine& entry);
