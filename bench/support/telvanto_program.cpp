/*
 * Builds the options for starting telvanto in a pseudo-terminal and recognises its first frame by
 * the text of the key bar.
 */
#include "bench/support/telvanto_program.h"

#include <chrono>
#include <cstdio>

PtyOptions telvanto_options(const std::filesystem::path& folder, std::vector<std::string> args,
                            const std::vector<std::string>& serial_ports) {
  PtyOptions options;
  options.argv = {TELVANTO_BINARY};
  for (std::string& arg : args) options.argv.push_back(std::move(arg));
  options.working_dir = folder;
  point_devices_into_folder(options);
  // Ports count from 0 here and from 1 in the variable names: {"", "/dev/pts/5"} sets only
  // TELVANTO_COM2. Entries after the fourth are ignored.
  for (std::size_t i = 0; i < serial_ports.size() && i < 4; ++i) {
    if (!serial_ports[i].empty()) options.env.emplace_back("TELVANTO_COM" + std::to_string(i + 1), serial_ports[i]);
  }
  return options;
}

bool wait_for_first_frame(PtyProgram& program) {
  const auto has_key_bar = [](const std::string& out) { return out.find(kKeyBarMark) != std::string::npos; };
  if (program.started() && program.read_until(has_key_bar, std::chrono::milliseconds(5000))) return true;
  std::fprintf(stderr, "telvanto showed no first frame within 5 s\n");
  return false;
}
