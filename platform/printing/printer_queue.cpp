#include "platform/printing/printer_queue.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/printing/printer_child.h"
#include "platform/printing/printer_status.h"

namespace {

constexpr std::uint8_t kStopped = kPrinterNotBusy;
constexpr std::uint8_t kRefusing = kPrinterNotBusy | kPrinterIoError;
constexpr std::uint8_t kNoQueue = kPrinterIoError | kPrinterTimeOut;
constexpr const char* kJobTitle = "Telvanto directory";
constexpr std::size_t kWriteStep = 64 * 1024;

// The CUPS library drags some thirty libraries in with it (TLS, Kerberos, D-Bus), which
// would cost every start of the program milliseconds and megabytes for a service most
// runs never use: it is loaded when printing first asks for the queue.
struct Cups {
  decltype(&cupsGetNamedDest) get_named_dest = nullptr;
  decltype(&cupsFreeDests) free_dests = nullptr;
  decltype(&cupsGetOption) get_option = nullptr;
  decltype(&cupsCreateJob) create_job = nullptr;
  decltype(&cupsStartDocument) start_document = nullptr;
  decltype(&cupsWriteRequestData) write_request_data = nullptr;
  decltype(&cupsFinishDocument) finish_document = nullptr;
};

template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(library, name));
  return function != nullptr;
}

// Nothing when the library is not installed: then there is no queue to print to.
const Cups* cups() {
  static const std::optional<Cups> loaded = []() -> std::optional<Cups> {
    void* library = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    Cups c;
    const bool complete =
        resolve(library, "cupsGetNamedDest", c.get_named_dest) && resolve(library, "cupsFreeDests", c.free_dests) &&
        resolve(library, "cupsGetOption", c.get_option) && resolve(library, "cupsCreateJob", c.create_job) &&
        resolve(library, "cupsStartDocument", c.start_document) &&
        resolve(library, "cupsWriteRequestData", c.write_request_data) &&
        resolve(library, "cupsFinishDocument", c.finish_document);
    if (!complete) return std::nullopt;
    return c;
  }();
  return loaded ? &*loaded : nullptr;
}

struct DestFree {
  void operator()(cups_dest_t* dest) const { cups()->free_dests(1, dest); }
};
using DestHandle = std::unique_ptr<cups_dest_t, DestFree>;

// Asked afresh each time, so a queue stopped or refusing since the last look counts.
DestHandle default_queue() {
  if (cups() == nullptr) return nullptr;
  return DestHandle(cups()->get_named_dest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
}

bool option_is(const cups_dest_t& dest, const char* name, const char* value) {
  const char* found = cups()->get_option(name, dest.num_options, dest.options);
  return found != nullptr && std::strcmp(found, value) == 0;
}

}  // namespace

std::uint8_t printer_queue_status() {
  const DestHandle dest = default_queue();
  if (!dest) return kNoQueue;
  if (option_is(*dest, "printer-state", "5")) return kStopped;  // IPP_PSTATE_STOPPED
  if (option_is(*dest, "printer-is-accepting-jobs", "false")) return kRefusing;
  return kPrinterReady;
}

bool printer_queue_print(std::string_view job) {
  const DestHandle dest = default_queue();
  if (!dest) return false;
  printer_child_progress();
  const Cups& c = *cups();
  const int id = c.create_job(CUPS_HTTP_DEFAULT, dest->name, kJobTitle, 0, nullptr);
  if (id == 0) return false;
  printer_child_progress();
  if (c.start_document(CUPS_HTTP_DEFAULT, dest->name, id, kJobTitle, CUPS_FORMAT_TEXT, 1) != HTTP_STATUS_CONTINUE)
    return false;
  printer_child_progress();
  // In steps, each reported, so a server that stops reading is seen to stall.
  for (std::string_view rest = job; !rest.empty(); rest.remove_prefix(std::min(rest.size(), kWriteStep))) {
    if (c.write_request_data(CUPS_HTTP_DEFAULT, rest.data(), std::min(rest.size(), kWriteStep)) !=
        HTTP_STATUS_CONTINUE) {
      c.finish_document(CUPS_HTTP_DEFAULT, dest->name);
      return false;
    }
    printer_child_progress();
  }
  return c.finish_document(CUPS_HTTP_DEFAULT, dest->name) == IPP_STATUS_OK;
}
