#include "platform/printing/printer.h"

#include <cstdlib>

#include "platform/printing/printer_child.h"
#include "platform/printing/printer_file.h"
#include "platform/printing/printer_queue.h"

namespace {

// The longest wait for the print queue's answer, or for a write that makes no progress.
constexpr int kAnswerLimitMs = 10000;
constexpr std::uint8_t kNoAnswer = kPrinterTimeOut | kPrinterIoError;

bool (*wait_check)() = nullptr;

// The path in TELVANTO_PRINTER, or empty for the default queue.
std::string_view printer_path() {
  const char* value = std::getenv("TELVANTO_PRINTER");
  return value != nullptr ? std::string_view(value) : std::string_view();
}

}  // namespace

void printer_set_wait_check(bool (*go_on)()) { wait_check = go_on; }

std::uint8_t printer_status() {
  const std::string_view path = printer_path();
  // A file's status is read without waiting; the queue's comes from the print service.
  if (!path.empty()) return printer_file_status(path);
  const PrinterChildResult asked =
      printer_child_run([] { return int{printer_queue_status()}; }, kAnswerLimitMs, wait_check);
  return asked.end == PrinterChildEnd::finished ? static_cast<std::uint8_t>(asked.code) : kNoAnswer;
}

bool printer_print(std::string_view job) {
  const std::string_view path = printer_path();
  const PrinterChildResult sent = printer_child_run(
      [&] { return (path.empty() ? printer_queue_print(job) : printer_file_print(path, job)) ? 0 : 1; }, kAnswerLimitMs,
      wait_check);
  return sent.end == PrinterChildEnd::finished && sent.code == 0;
}
