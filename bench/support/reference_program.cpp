/*
 * Prepares a run of abook from a set of directory lines. reference_options looks the program up
 * first, so nothing is written when it is missing, then turns the lines into an address book and
 * passes the paths of both files as arguments.
 */
#include "bench/support/reference_program.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/scratch_folder.h"

namespace {

constexpr std::size_t kNameColumns = 26;

// abook along PATH, or "" when it is not installed.
std::string find_reference() {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr && *path != '\0' ? path : "/usr/bin:/bin";
  // Each turn takes one folder off the front; when no colon is left the whole rest goes, which
  // ends the loop.
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string candidate = std::string(dirs.substr(0, colon)) + "/abook";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
  }
  return "";
}

std::string trimmed(std::string text) {
  // For a text of spaces only the search gives npos, and npos + 1 wraps to 0, so everything is
  // erased; min then keeps substr within the empty string.
  text.erase(text.find_last_not_of(' ') + 1);
  return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
}

std::string address_book(const std::vector<std::string>& lines) {
  std::string book = "[format]\nprogram=abook\nversion=0.6.1\n\n";
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // A line of 26 characters or fewer gets an empty phone, since substr with a start past the end
    // throws.
    const std::string& line = lines[k];
    book += "[" + std::to_string(k) + "]\nname=" + trimmed(line.substr(0, kNameColumns)) +
            "\nphone=" + trimmed(line.size() > kNameColumns ? line.substr(kNameColumns) : "") + "\n\n";
  }
  return book;
}

}  // namespace

std::optional<PtyOptions> reference_options(const std::filesystem::path& folder,
                                            const std::vector<std::string>& lines) {
  const std::string program = find_reference();
  if (program.empty()) {
    std::fprintf(stderr, "abook is not installed (scripts/deps.sh bench installs it)\n");
    return std::nullopt;
  }
  const auto book = folder / "addressbook";
  const auto config = folder / "abookrc";
  if (!write_file(book, address_book(lines)) || !write_file(config, "")) {
    std::fprintf(stderr, "cannot write abook's files into %s\n", folder.c_str());
    return std::nullopt;
  }
  PtyOptions options;
  options.argv = {program, "--datafile", book.string(), "--config", config.string()};
  options.working_dir = folder;  // also its home
  return options;
}
