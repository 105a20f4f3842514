#include "dialer/printing.h"

#include <string>

#include "platform/console.h"
#include "platform/printer.h"
#include "tui/input.h"
#include "tui/menus.h"

const char* const printer_error_box[] = {"< ERROR DETECTED >",
                                         " ",
                                         "Please check printer for power or online condition",
                                         "and retry print function. ",
                                         " ",
                                         "<Press any key...>",
                                         nullptr};

namespace {

constexpr PrinterPort kPlatformPrinter{printer_status, printer_print};
PrinterPort port = kPlatformPrinter;

}  // namespace

int check_printer() {
  if (printer_ready(port.status())) return 0;
  console_write("\a\a\a");
  RegionHandle box = message_box(10, 13, printer_error_box);
  wait_input();
  close_box(std::move(box));
  return 1;
}

void print_lines(const std::vector<std::unique_ptr<DirectoryLine>>& entries) {
  if (entries.empty()) return;
  std::string job;
  job.reserve(entries.size() * (kLineWidth + 1));
  for (const auto& entry : entries) {
    job.append(entry->text.data(), kLineWidth);
    job.push_back('\n');
  }
  port.print(job);  // as on the parallel port, a failed write is not looked at
}

void printing_use_port(const PrinterPort& use) { port = use; }
void printing_use_platform_printer() { port = kPlatformPrinter; }
