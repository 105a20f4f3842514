#include "dialer/printing.h"

#include <algorithm>
#include <string>

#include "directory/directory_file.h"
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

namespace {

void show_printer_error() {
  console_write("\a\a\a");
  RegionHandle box = message_box(10, 13, printer_error_box);
  wait_input();
  close_box(std::move(box));
}

// The entry as the directory file holds it, padded with blanks to 80 characters: in a
// UTF-8 file a character may take several bytes.
void append_printed_entry(std::string& job, const DirectoryLine& entry, bool utf8) {
  const std::size_t start = job.size();
  append_entry_as_saved(job, entry);
  const auto characters = utf8 ? std::count_if(job.begin() + static_cast<std::ptrdiff_t>(start), job.end(),
                                               [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; })
                               : static_cast<std::ptrdiff_t>(job.size() - start);
  if (characters < kLineWidth) job.append(static_cast<std::size_t>(kLineWidth - characters), ' ');
  job.push_back('\n');
}

}  // namespace

int check_printer() {
  if (printer_ready(port.status())) return 0;
  show_printer_error();
  return 1;
}

bool print_lines(const std::vector<std::unique_ptr<DirectoryLine>>& entries) {
  if (entries.empty()) return true;
  const bool utf8 = directory_file_is_utf8();
  std::string job;
  job.reserve(entries.size() * (kLineWidth + 1));
  for (const auto& entry : entries) append_printed_entry(job, *entry, utf8);
  if (port.print(job)) return true;
  // The printer or queue went away after its check, or refused the job.
  show_printer_error();
  return false;
}

void printing_use_port(const PrinterPort& use) { port = use; }
void printing_use_platform_printer() { port = kPlatformPrinter; }
