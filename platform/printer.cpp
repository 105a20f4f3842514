/*
 * Sends the status question and the job alike to the path in TELVANTO_PRINTER, or to the default
 * print queue when there is none.
 */
#include "platform/printer.h"

#include <cstdlib>

#include "platform/printer_file.h"
#include "platform/printer_queue.h"

namespace {

// The path in TELVANTO_PRINTER, or empty for the default queue.
std::string_view printer_path() {
  // Set to nothing counts as unset: both choose the queue.
  const char* value = std::getenv("TELVANTO_PRINTER");
  return value != nullptr ? std::string_view(value) : std::string_view();
}

}  // namespace

std::uint8_t printer_status() {
  const std::string_view path = printer_path();
  return path.empty() ? printer_queue_status() : printer_file_status(path);
}

bool printer_print(std::string_view job) {
  const std::string_view path = printer_path();
  return path.empty() ? printer_queue_print(job) : printer_file_print(path, job);
}
