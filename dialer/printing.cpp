#include "dialer/printing.h"

#include <algorithm>
#include <string>

#include "directory/directory_file.h"
#include "platform/pc/console.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/pump.h"
#include "platform/printing/printer.h"
#include "tui/input.h"
#include "tui/menus.h"

const char* const printer_error_box[] = {"< ERROR DETECTED >",
                                         " ",
                                         "Please check printer for power or online condition",
                                         "and retry print function. ",
                                         " ",
                                         "<Press any key...>",
                                         nullptr};

const char* const printing_box[] = {"< Printing >",  " ",    "  The directory is on its way to the printer.  ", " ",
                                    "<Esc cancels>", nullptr};

namespace {

constexpr PrinterPort kPlatformPrinter{printer_status, printer_print};
PrinterPort port = kPlatformPrinter;
bool cancelled = false;  // Esc while the printer or queue was waited for

// The printing box stays while the printer or the queue is waited for.
class PrintingBox {
 public:
  PrintingBox() : box_(message_box(10, 15, printing_box)) {
    cancelled = false;
    printer_set_wait_check(printing_goes_on);
  }
  ~PrintingBox() {
    printer_set_wait_check(nullptr);
    close_box(std::move(box_));
  }
  PrintingBox(const PrintingBox&) = delete;
  PrintingBox& operator=(const PrintingBox&) = delete;

 private:
  RegionHandle box_;
};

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

bool printing_goes_on() {
  pump_keyboard_query();  // also where a hang-up or a signal to end is taken, unsaved work saved
  while (keyboard_has_key()) {
    if (keyboard_take_key().ascii == 27) {
      cancelled = true;
      return false;
    }
  }
  return true;
}

int check_printer() {
  std::uint8_t status = 0;
  {
    const PrintingBox box;
    status = port.status();
  }
  if (printer_ready(status)) return 0;
  if (!cancelled) show_printer_error();
  return 1;
}

bool print_lines(const std::vector<std::unique_ptr<DirectoryLine>>& entries) {
  if (entries.empty()) return true;
  const bool utf8 = directory_file_is_utf8();
  std::string job;
  job.reserve(entries.size() * (kLineWidth + 1));
  for (const auto& entry : entries) append_printed_entry(job, *entry, utf8);
  bool sent = false;
  {
    const PrintingBox box;
    sent = port.print(job);
  }
  if (sent) return true;
  // The printer or queue went away after its check, refused the job or stalled.
  if (!cancelled) show_printer_error();
  return false;
}

void printing_use_port(const PrinterPort& use) { port = use; }
void printing_use_platform_printer() { port = kPlatformPrinter; }
