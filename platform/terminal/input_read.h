#pragma once
// Reading what the terminal has sent, a bounded amount at a time.
#include <cstddef>
#include <string>

// The most one pass reads: far more than any typist or paste needs between two passes, yet
// a flood (or one endless escape sequence) costs no more memory than this; the rest waits
// in the terminal for the next passes.
inline constexpr std::size_t kMostInputPerPass = 64 * 1024;

// Appends what `fd` (non-blocking) has ready, at most kMostInputPerPass bytes. False at the
// end of input (the other side hung up) when nothing came.
bool read_input_burst(int fd, std::string& bytes);
