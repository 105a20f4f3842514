#pragma once
// The call timer on screen: the time-log box over the directory, its clock running until a
// key or a button, and the call's record appended to telvanto.log.
#include <string_view>

#include "modem/call_log.h"

// Times the call and logs it; the name and digits as extract_name and extract_digits give
// them. A log that can be neither opened nor created is reported in a message box and
// nothing is timed. The record goes in whole or not at all (call_record_problem says why
// not). Returns the result of closing the log (0), or -1 when the record was not written.
int call_log(std::string_view name, std::string_view digits, LogEncoding encoding = LogEncoding::cp437);
// The same with the name's bytes as the log is to hold them, in the log's encoding (with
// the characters that the box shows as placeholders); `name` is what the box shows.
int call_log_written(std::string_view name, std::string_view name_in_log, std::string_view digits);
