/*
 * Reports the default CUPS queue as a status byte and submits text jobs to it. Both calls look the
 * queue up themselves and free it on return. A job is created, its one document started, written
 * and finished, in that order.
 */
#include "platform/printer_queue.h"

#include <cups/cups.h>

#include <cstring>
#include <memory>

#include "platform/printer.h"

namespace {

constexpr std::uint8_t kReady = kPrinterNotBusy | kPrinterSelected;
constexpr std::uint8_t kStopped = kPrinterNotBusy;
constexpr std::uint8_t kRefusing = kPrinterNotBusy | kPrinterIoError;
constexpr std::uint8_t kNoQueue = kPrinterIoError | kPrinterTimeOut;
constexpr const char* kJobTitle = "Telvanto directory";

struct DestFree {
  void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using DestHandle = std::unique_ptr<cups_dest_t, DestFree>;

// Asked afresh each time, so a queue stopped or refusing since the last look counts.
DestHandle default_queue() { return DestHandle(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr)); }

// An option the queue does not report matches nothing, so a queue without these options counts as
// ready.
bool option_is(const cups_dest_t& dest, const char* name, const char* value) {
  const char* found = cupsGetOption(name, dest.num_options, dest.options);
  return found != nullptr && std::strcmp(found, value) == 0;
}

}  // namespace

std::uint8_t printer_queue_status() {
  const DestHandle dest = default_queue();
  if (!dest) return kNoQueue;
  // Tested first: a queue both stopped and refusing shows as stopped.
  if (option_is(*dest, "printer-state", "5")) return kStopped;  // IPP_PSTATE_STOPPED
  if (option_is(*dest, "printer-is-accepting-jobs", "false")) return kRefusing;
  return kReady;
}

bool printer_queue_print(std::string_view job) {
  const DestHandle dest = default_queue();
  if (!dest) return false;
  const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, dest->name, kJobTitle, 0, nullptr);
  if (id == 0) return false;
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, dest->name, id, kJobTitle, CUPS_FORMAT_TEXT, 1) != HTTP_STATUS_CONTINUE)
    return false;
  // An empty job skips the write but still finishes its document.
  if (!job.empty() && cupsWriteRequestData(CUPS_HTTP_DEFAULT, job.data(), job.size()) != HTTP_STATUS_CONTINUE) {
    cupsFinishDocument(CUPS_HTTP_DEFAULT, dest->name);
    return false;
  }
  // Accepted writes are not enough; the server's verdict on the document comes here.
  return cupsFinishDocument(CUPS_HTTP_DEFAULT, dest->name) == IPP_STATUS_OK;
}
