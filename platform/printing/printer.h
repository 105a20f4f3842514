#pragma once
// The first parallel printer as the BIOS offered it: a status byte, and a stream of bytes.
// TELVANTO_PRINTER names a file or device to print to; unset, the system's default print
// queue takes the jobs.
#include <cstdint>
#include <string_view>

#include "platform/printing/printer_status.h"

// The status of printer 0. A writable file, a device without a status, or a queue that is
// idle or printing and accepts jobs: not busy and selected (0x90). A device with a status
// reports its own lines. A stopped queue is off line (0x80); a queue that refuses jobs, or a
// path that cannot be written, is an I/O error (0x88); no queue at all, or no print service
// to ask, times out (0x09).
std::uint8_t printer_status();

// Hands the bytes to the printer as one job, unchanged: appended to a file, written to a
// device, or submitted as one plain-text job. False when it could not be handed over.
bool printer_print(std::string_view job);

// Asking the queue and sending a job run in a helper process: each answer of the print
// service, and each write, is waited for 10 s at most (a queue that does not answer times
// out, 0x09). While waiting, `go_on` is called about every 50 ms; false cancels (the status
// then times out, the job is not sent). nullptr: nothing to ask.
void printer_set_wait_check(bool (*go_on)());
