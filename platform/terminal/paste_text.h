#pragma once
// The text of a bracketed paste (between CSI 200 ~ and CSI 201 ~) as characters: a line
// break (CR, LF or CR LF) and a tab are a blank each; other control bytes are dropped.
#include <cstdint>
#include <string_view>
#include <vector>

inline constexpr std::string_view kPasteStart = "\x1b[200~";
inline constexpr std::string_view kPasteEnd = "\x1b[201~";

struct PasteState {
  bool active = false;
  bool after_cr = false;            // a CR ended the last read: an LF first in the next is its pair
  bool text_begun = false;          // the paste's first character has gone out
  std::uint64_t last_input_ms = 0;  // when the last of its bytes came
};

// A paste whose end marker never came (a terminal that lost it, a program that wrote the
// start marker to the terminal and died) ends after this long without input: the keys typed
// after it are keys, not more of its text. A terminal sends a paste in a burst of reads.
inline constexpr std::uint64_t kPasteQuietMs = 500;

// Takes the paste's text from the start of `text` up to and including its end marker (then
// state.active becomes false), or up to where the text stops being whole (a part of the end
// marker or of a UTF-8 character: left for the next read). Returns the bytes taken.
// The caller resets the state once the paste has ended.
std::size_t paste_take(std::string_view text, bool utf8, PasteState& state, std::vector<char32_t>& chars);
