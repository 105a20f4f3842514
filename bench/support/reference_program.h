#pragma once
// abook, an ncurses address book packaged by Debian, run beside telvanto in the same kind
// of pseudo-terminal as the yardstick its figures are held against. It is installed for the
// benchmarks only (scripts/deps.sh bench).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pty_program.h"

// abook's quit key.
inline constexpr std::string_view kReferenceQuit = "q";

// abook on an address book of these directory lines (the name before column 26, the rest
// as its phone number), written with an empty configuration into `folder`, which is also
// its home. Nothing when abook is not installed or the files cannot be written; says why
// on stderr.
std::optional<PtyOptions> reference_options(const std::filesystem::path& folder, const std::vector<std::string>& lines);

// How it names itself in the figures.
inline constexpr std::string_view kReferenceName = "abook";
