#pragma once
// Counting a text's line ends, which every load of a directory file does over the whole file.
#include <cstddef>
#include <cstdint>
#include <string_view>

// The LF bytes of `text`. Counted in blocks of 255 bytes, each with a byte-wide sum: a loop
// the compiler makes into vector instructions, several times as fast as std::count on a
// full directory.
inline std::size_t count_line_ends(std::string_view text) {
  constexpr std::size_t kBlock = 255;
  std::size_t ends = 0;
  for (std::size_t at = 0; at < text.size(); at += kBlock) {
    const std::string_view block = text.substr(at, kBlock);
    std::uint8_t in_block = 0;
    for (const char c : block) in_block = static_cast<std::uint8_t>(in_block + (c == '\n'));
    ends += in_block;
  }
  return ends;
}
