// Any bytes as tvconfig.dat: the reader never crashes, takes a file only when it is one
// record long, and a record encodes back to exactly the bytes it was read from.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/settings/config_file.h"
#include "config/settings/config_record.h"
#include "tests/support/scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The code under test keeps its files in the working folder: a scratch folder, made for the
  // first input and removed when the fuzzer ends.
  static const ScratchFolder folder(ScratchFolder::Current::yes);
  if (!folder.made() || !write_file("tvconfig.dat", std::string_view(reinterpret_cast<const char*>(data), size)))
    std::abort();
  ConfigRecord record = config_defaults();
  const bool whole_record = size == kConfigFileSize;
  if (read_config_file(record) != whole_record) std::abort();
  if (!whole_record) {
    if (!(record == config_defaults())) std::abort();
    return 0;
  }
  for (const auto field : {std::span<const char>(record.dial_command), std::span<const char>(record.dial_prefix),
                           std::span<const char>(record.init_string)}) {
    if (config_text(field).size() > field.size()) std::abort();
  }
  const auto bytes = config_encode(record);
  if (!std::equal(bytes.begin(), bytes.end(), data)) std::abort();
  return 0;
}
