/*
 * Replays a renderer's output into a grid of cells. feed splits the bytes: characters go to print,
 * which stamps them with pen_ at the cursor, and escape cuts out each CSI sequence for csi, whose
 * SGR parameters sgr turns into the pen. Cursor, pen and character set last from one feed to the
 * next, but a sequence or UTF-8 character must arrive whole in one call, or it is noted as a
 * problem. Rows and columns count from 1.
 */
#include "tests/support/replay_terminal.h"

#include <algorithm>
#include <utility>

namespace {

// DEC special graphics, as the terminal draws them.
char32_t dec_glyph(char c) {
  switch (c) {
    case '`': return U'◆';
    case 'a': return U'▒';
    case 'f': return U'°';
    case 'g': return U'±';
    case 'j': return U'┘';
    case 'k': return U'┐';
    case 'l': return U'┌';
    case 'm': return U'└';
    case 'n': return U'┼';
    case 'q': return U'─';
    case 't': return U'├';
    case 'u': return U'┤';
    case 'v': return U'┴';
    case 'w': return U'┬';
    case 'x': return U'│';
    case 'y': return U'≤';
    case 'z': return U'≥';
    case '{': return U'π';
    case '}': return U'£';
    case '~': return U'·';
    default: return static_cast<unsigned char>(c);
  }
}

// One UTF-8 character from bytes[pos], strictly (no overlong forms, no surrogates), decoded
// here rather than with the program's own decoder, which the model checks; -1 when bad.
long decode_utf8(std::string_view bytes, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(bytes[pos]);
  const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || pos + static_cast<std::size_t>(length) > bytes.size()) return -1;
  // Keeps the lead byte's payload: for E2 94 80 the mask is 0x0F and leaves 2, then (2 << 6) |
  // 0x14 = 148 and (148 << 6) | 0 = 0x2500, the line ─.
  long code = lead & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[pos + static_cast<std::size_t>(k)]);
    if ((next & 0xC0) != 0x80) return -1;
    code = (code << 6) | (next & 0x3F);
  }
  constexpr long kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // C0 80 decodes to 0, below the 0x80 a two-byte form starts at, and is refused. pos moves on
  // success only; the caller steps over a bad byte.
  if (code < kSmallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return -1;
  pos += static_cast<std::size_t>(length);
  return code;
}

}  // namespace

ReplayTerminal::ReplayTerminal(int columns, bool back_colour_erase, bool utf8)
    : columns_(columns), bce_(back_colour_erase), utf8_(utf8), cells_(static_cast<std::size_t>(kRows * columns)) {}

void ReplayTerminal::feed(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[pos]);
    if (byte == 0x1B) {
      pos = escape(bytes, pos);
    } else if (byte < 0x20 || byte == 0x7F) {
      problem("control byte " + std::to_string(byte));
      ++pos;
    } else if (byte < 0x80) {
      print(byte);
      ++pos;
    } else if (!utf8_) {
      problem("byte >= 0x80 without UTF-8: " + std::to_string(byte));
      ++pos;
    } else if (const long code = decode_utf8(bytes, pos); code >= 0) {
      print(static_cast<char32_t>(code));
    } else {
      // Only one byte is skipped, so a cut E2 94 is noted twice, once for each byte.
      problem("bad UTF-8 at byte " + std::to_string(pos));
      ++pos;
    }
  }
}

std::vector<std::string> ReplayTerminal::take_problems() { return std::exchange(problems_, {}); }

const ReplayCell& ReplayTerminal::at(int r, int c) const {
  // With 80 columns, row 2, column 1 is index 80. There is no range check: the position must lie
  // within 1 to kRows and 1 to columns_.
  return cells_[static_cast<std::size_t>((r - 1) * columns_ + c - 1)];
}

ReplayCell& ReplayTerminal::cell(int r, int c) { return cells_[static_cast<std::size_t>((r - 1) * columns_ + c - 1)]; }

void ReplayTerminal::print(char32_t ch) {
  ReplayCell& target = cell(row, column);
  target = pen_;
  target.ch = dec && ch < 0x80 ? dec_glyph(static_cast<char>(ch)) : ch;
  if (column < columns_) ++column;  // autowrap off: the last column is overwritten
}

void ReplayTerminal::erase(int r, int from, int to) {
  ReplayCell blank;
  // The blank drops bold, reverse and the foreground; of the pen only the background can remain.
  if (bce_) blank.bg = pen_.bg;
  for (int c = from; c <= to && c <= columns_; ++c) cell(r, c) = blank;
}

std::size_t ReplayTerminal::escape(std::string_view bytes, std::size_t pos) {
  if (pos + 2 < bytes.size() && bytes[pos + 1] == '(') {
    if (bytes[pos + 2] == '0') dec = true;
    else if (bytes[pos + 2] == 'B') dec = false;
    else problem(std::string("charset ") + bytes[pos + 2]);
    return pos + 3;
  }
  if (pos + 1 >= bytes.size() || bytes[pos + 1] != '[') {
    problem("unknown escape at " + std::to_string(pos));
    // Only ESC is skipped: the bytes after it are then replayed as text.
    return pos + 1;
  }
  std::size_t end = pos + 2;
  while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
  if (end >= bytes.size()) {
    problem("sequence cut short");
    return bytes.size();
  }
  csi(bytes.substr(pos + 2, end - pos - 2), bytes[end]);
  return end + 1;
}

std::vector<int> ReplayTerminal::numbers(std::string_view params) {
  // A missing number counts as 0: "" gives {0} and "5;" gives {5, 0}, so n[0] always exists.
  std::vector<int> out{0};
  for (const char c : params) {
    if (c == ';') out.push_back(0);
    else if (c >= '0' && c <= '9') out.back() = out.back() * 10 + (c - '0');
    else problem(std::string("parameter byte ") + c);
  }
  return out;
}

void ReplayTerminal::csi(std::string_view params, char final) {
  if (params.starts_with('?')) {
    if (params != "?25" || (final != 'h' && final != 'l')) problem("private mode " + std::string(params) + final);
    cursor_visible = final == 'h';
    return;
  }
  // The space is part of this sequence's name and comes off first, as numbers would note it as a
  // problem.
  if (final == 'q' && params.ends_with(' ')) {
    cursor_style = numbers(params.substr(0, params.size() - 1))[0];
    return;
  }
  const std::vector<int> n = numbers(params);
  const int count = std::max(n[0], 1);
  switch (final) {
    case 'H':
      // Missing or 0 means 1, and a position off the screen goes to its edge: 99;200 on 80 columns
      // lands on row 25, column 80.
      row = std::clamp(std::max(n[0], 1), 1, kRows);
      column = std::clamp(n.size() > 1 ? std::max(n[1], 1) : 1, 1, columns_);
      break;
    case 'C': column = std::min(column + count, columns_); break;
    case 'X':
      saw_erase = true;
      // The cursor's own cell counts: 5 from column 10 clears 10 to 14.
      erase(row, column, column + count - 1);
      break;
    case 'K':
      saw_erase = true;
      if (n[0] != 0) problem("EL " + std::to_string(n[0]));
      erase(row, column, columns_);
      break;
    case 'J':
      if (n[0] != 2) problem("ED " + std::to_string(n[0]));
      for (int r = 1; r <= kRows; ++r) erase(r, 1, columns_);
      break;
    case 'm': sgr(n); break;
    default: problem("CSI " + std::string(params) + final);
  }
}

void ReplayTerminal::sgr(const std::vector<int>& n) {
  for (std::size_t i = 0; i < n.size(); ++i) {
    const int p = n[i];
    if (p == 0) pen_ = ReplayCell{};
    else if (p == 1) pen_.bold = true;
    else if (p == 2) pen_.dim = true;
    else if (p == 5) pen_.blink = true;
    else if (p == 7) pen_.reverse = true;
    else if (p >= 30 && p <= 37) pen_.fg = p - 30;
    else if (p >= 90 && p <= 97) pen_.fg = p - 90 + 8;
    else if (p >= 40 && p <= 47) pen_.bg = p - 40;
    else if ((p == 38 || p == 48) && i + 4 < n.size() && n[i + 1] == 2) {
      (p == 38 ? pen_.fg : pen_.bg) = kReplayRgb | (n[i + 2] << 16) | (n[i + 3] << 8) | n[i + 4];
      // 38;2;255;0;0 becomes kReplayRgb | 0xFF0000; the four numbers used up must not be read as
      // parameters of their own.
      i += 4;
    } else {
      problem("SGR " + std::to_string(p));  // bright backgrounds (100-107) included
      // Skips the line below, so an unknown parameter above 30 does not count as a colour.
      continue;
    }
    if (p >= 30) saw_color = true;
  }
}
