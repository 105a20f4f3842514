#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "platform/text/cp437.h"

namespace {

constexpr char kEscByte = '\x1b';
constexpr char kBelByte = '\x07';

// ---------------------------------------------------------------------------
// Plain characters: the BIOS scan code of each ASCII byte on a US keyboard.

struct KeyCap {
  char plain;
  char shifted;
  std::uint8_t scan;
};

constexpr std::array<KeyCap, 48> kKeyCaps = {{
    {'1', '!', 0x02},  {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},  {'6', '^', 0x07},
    {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B}, {'-', '_', 0x0C},  {'=', '+', 0x0D},
    {'q', 'Q', 0x10},  {'w', 'W', 0x11}, {'e', 'E', 0x12}, {'r', 'R', 0x13}, {'t', 'T', 0x14},  {'y', 'Y', 0x15},
    {'u', 'U', 0x16},  {'i', 'I', 0x17}, {'o', 'O', 0x18}, {'p', 'P', 0x19}, {'[', '{', 0x1A},  {']', '}', 0x1B},
    {'a', 'A', 0x1E},  {'s', 'S', 0x1F}, {'d', 'D', 0x20}, {'f', 'F', 0x21}, {'g', 'G', 0x22},  {'h', 'H', 0x23},
    {'j', 'J', 0x24},  {'k', 'K', 0x25}, {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28}, {'`', '~', 0x29},
    {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E}, {'v', 'V', 0x2F},  {'b', 'B', 0x30},
    {'n', 'N', 0x31},  {'m', 'M', 0x32}, {',', '<', 0x33}, {'.', '>', 0x34}, {'/', '?', 0x35},  {' ', ' ', 0x39},
}};

struct ControlKey {
  char byte;
  PcKey key;
};

// Control bytes whose PC key is not simply Ctrl with a letter. Ctrl-Space and Ctrl-@
// send NUL, which the PC gives for Ctrl-2; LF is what the PC gives for Ctrl-Enter.
constexpr std::array<ControlKey, 11> kControlKeys = {{
    {'\x00', {0x00, 0x03}},
    {'\x08', {0x08, 0x0E}},
    {'\x09', {0x09, 0x0F}},
    {'\x0a', {0x0A, 0x1C}},
    {'\x0d', {0x0D, 0x1C}},
    {'\x1b', {0x1B, 0x01}},
    {'\x1c', {0x1C, 0x2B}},
    {'\x1d', {0x1D, 0x1B}},
    {'\x1e', {0x1E, 0x07}},
    {'\x1f', {0x1F, 0x0C}},
    {'\x7f', {0x08, 0x0E}},
}};

constexpr std::array<PcKey, 128> make_ascii_keys() {
  std::array<PcKey, 128> keys{};
  for (std::size_t byte = 0; byte < keys.size(); ++byte) keys[byte] = {static_cast<std::uint8_t>(byte), 0};
  for (const KeyCap& cap : kKeyCaps) {
    keys[static_cast<std::size_t>(cap.plain)].scan = cap.scan;
    keys[static_cast<std::size_t>(cap.shifted)].scan = cap.scan;
  }
  for (std::size_t letter = 1; letter <= 26; ++letter) keys[letter].scan = keys['a' + letter - 1].scan;
  for (const ControlKey& control : kControlKeys) keys[static_cast<std::size_t>(control.byte)] = control.key;
  return keys;
}

constexpr std::array<PcKey, 128> kAsciiKeys = make_ascii_keys();

// Alt with a digit has scan codes of its own: 1-9 are 0x78-0x80, 0 is 0x81.
constexpr std::array<std::uint8_t, 10> kAltDigitScans = {0x81, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F, 0x80};

// ---------------------------------------------------------------------------
// Extended keys and their scan codes under each modifier.

enum class Key : std::uint8_t {
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Home,
  Up,
  PgUp,
  Left,
  Right,
  End,
  Down,
  PgDn,
  Ins,
  Del,
  BackTab,
};

struct ScanCodes {
  std::uint8_t normal, shift, ctrl, alt;
};

constexpr std::array<ScanCodes, 23> kScanCodes = {{
    {0x3B, 0x54, 0x5E, 0x68},  // F1
    {0x3C, 0x55, 0x5F, 0x69},  // F2
    {0x3D, 0x56, 0x60, 0x6A},  // F3
    {0x3E, 0x57, 0x61, 0x6B},  // F4
    {0x3F, 0x58, 0x62, 0x6C},  // F5
    {0x40, 0x59, 0x63, 0x6D},  // F6
    {0x41, 0x5A, 0x64, 0x6E},  // F7
    {0x42, 0x5B, 0x65, 0x6F},  // F8
    {0x43, 0x5C, 0x66, 0x70},  // F9
    {0x44, 0x5D, 0x67, 0x71},  // F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
    {0x0F, 0x0F, 0x94, 0xA5},  // Shift-Tab (the BIOS gives it as ascii 0, scan 0x0F)
}};

struct Modifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
};

constexpr Modifiers operator|(Modifiers a, Modifiers b) {
  return {a.shift || b.shift, a.alt || b.alt, a.ctrl || b.ctrl};
}

constexpr Modifiers kNone{};
constexpr Modifiers kShift{true, false, false};
constexpr Modifiers kCtrl{false, false, true};

// xterm's modifier parameter: m - 1 is a mask of 1 Shift, 2 Alt, 4 Ctrl, 8 Meta.
// Meta counts as Alt.
constexpr Modifiers xterm_modifiers(int parameter) {
  const int bits = parameter > 1 ? parameter - 1 : 0;
  return {(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

// The BIOS looks at Alt first, then Ctrl, then Shift; so does this.
constexpr std::uint8_t scan_code(Key key, Modifiers modifiers) {
  const ScanCodes& codes = kScanCodes[static_cast<std::size_t>(key)];
  if (modifiers.alt) return codes.alt;
  if (modifiers.ctrl) return codes.ctrl;
  if (modifiers.shift) return codes.shift;
  return codes.normal;
}

// ---------------------------------------------------------------------------
// What the terminals send for those keys.

struct LetterKey {
  char final_byte;
  Key key;
};

// CSI X and SS3 X, with or without the xterm modifier (CSI 1;5A).
constexpr std::array<LetterKey, 11> kLetterKeys = {{
    {'A', Key::Up},
    {'B', Key::Down},
    {'C', Key::Right},
    {'D', Key::Left},
    {'H', Key::Home},
    {'F', Key::End},
    {'P', Key::F1},
    {'Q', Key::F2},
    {'R', Key::F3},
    {'S', Key::F4},
    {'Z', Key::BackTab},
}};

struct NumberKey {
  int number;
  Key key;
  Modifiers implied;
};

// CSI n ~. 23 and 24 are F11 and F12 for xterm and rxvt alike; rxvt sends its
// shifted F3-F10 as 25-34, and its Shift-F1/F2 can't be told from F11/F12.
constexpr std::array<NumberKey, 29> kNumberKeys = {{
    {1, Key::Home, kNone}, {2, Key::Ins, kNone},  {3, Key::Del, kNone},   {4, Key::End, kNone},  {5, Key::PgUp, kNone},
    {6, Key::PgDn, kNone}, {7, Key::Home, kNone}, {8, Key::End, kNone},   {11, Key::F1, kNone},  {12, Key::F2, kNone},
    {13, Key::F3, kNone},  {14, Key::F4, kNone},  {15, Key::F5, kNone},   {17, Key::F6, kNone},  {18, Key::F7, kNone},
    {19, Key::F8, kNone},  {20, Key::F9, kNone},  {21, Key::F10, kNone},  {23, Key::F11, kNone}, {24, Key::F12, kNone},
    {25, Key::F3, kShift}, {26, Key::F4, kShift}, {28, Key::F5, kShift},  {29, Key::F6, kShift}, {31, Key::F7, kShift},
    {32, Key::F8, kShift}, {33, Key::F9, kShift}, {34, Key::F10, kShift},
}};

struct SuffixModifiers {
  char final_byte;
  Modifiers modifiers;
};

// rxvt ends CSI n ~ with these instead when a modifier is held.
constexpr std::array<SuffixModifiers, 4> kSuffixes = {{
    {'~', kNone},
    {'$', kShift},
    {'^', kCtrl},
    {'@', kShift | kCtrl},
}};

// The Linux console's F1-F5: CSI [ A to CSI [ E.
constexpr std::array<Key, 5> kConsoleFunctionKeys = {Key::F1, Key::F2, Key::F3, Key::F4, Key::F5};

std::optional<Key> letter_key(char final_byte) {
  for (const LetterKey& entry : kLetterKeys)
    if (entry.final_byte == final_byte) return entry.key;
  return std::nullopt;
}

const NumberKey* number_key(int number) {
  for (const NumberKey& entry : kNumberKeys)
    if (entry.number == number) return &entry;
  return nullptr;
}

const SuffixModifiers* suffix_modifiers(char final_byte) {
  for (const SuffixModifiers& entry : kSuffixes)
    if (entry.final_byte == final_byte) return &entry;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Output.

void push_key(std::vector<DecodedInput>& out, PcKey key) { out.push_back({DecodedInput::Kind::Key, key, {}}); }

void push_extended(std::vector<DecodedInput>& out, Key key, Modifiers modifiers) {
  push_key(out, {0, scan_code(key, modifiers)});
}

void push_character(std::vector<DecodedInput>& out, char32_t code_point) {
  const int byte = unicode_to_cp437(code_point);
  if (byte >= 0) push_key(out, {static_cast<std::uint8_t>(byte), 0});
  else out.push_back({DecodedInput::Kind::Unshowable, {}, {}});
}

void push_ascii(std::vector<DecodedInput>& out, char byte) {
  push_key(out, kAsciiKeys[static_cast<unsigned char>(byte)]);
}

// The PC driver numbers the buttons left, right, middle; xterm left, middle, right.
constexpr std::array<int, 4> kPcButtons = {0, 2, 1, -1};

// xterm's button code: low two bits the button (3 none), +32 motion, +64 wheel;
// 4, 8 and 16 are modifiers and don't matter here.
void push_mouse(std::vector<DecodedInput>& out, int code, bool released, int column, int row) {
  if (code < 0 || code >= 128 || column < 1 || row < 1) return;
  const int low = code & 3;
  MouseReport report;
  report.column = column;
  report.row = row;
  report.button = kPcButtons[static_cast<std::size_t>(low)];
  if (code & 64) {
    if (low > 1) return;  // wheel left and right
    report.kind = low == 0 ? MouseReport::Kind::WheelUp : MouseReport::Kind::WheelDown;
    report.button = -1;
  } else if (code & 32) {
    report.kind = MouseReport::Kind::Motion;
  } else if (released || low == 3) {
    report.kind = MouseReport::Kind::Release;
  } else {
    report.kind = MouseReport::Kind::Press;
  }
  out.push_back({DecodedInput::Kind::Mouse, {}, report});
}

// ---------------------------------------------------------------------------
// Control sequences: parameter bytes, intermediate bytes, one final byte.

struct Sequence {
  char prefix = 0;              // private marker '<', '=', '>' or '?'
  std::array<int, 4> params{};  // 0 where a parameter was left out
  std::size_t count = 0;
  bool plain = true;  // nothing but digits and ';' (and few enough of them)
  bool intermediate = false;
  char final_byte = 0;  // 0: cut off by a byte that doesn't belong
};

void add_parameter_byte(Sequence& seq, std::size_t& index, char byte) {
  if (byte >= '0' && byte <= '9') {
    if (index < seq.params.size() && seq.params[index] < 100000)
      seq.params[index] = seq.params[index] * 10 + (byte - '0');
    seq.count = index + 1;
  } else if (byte == ';') {
    ++index;
    seq.count = index + 1;
  } else {
    seq.plain = false;
  }
  if (seq.count > seq.params.size()) seq.plain = false;
}

// Reads a sequence from text[start]. Returns its length up to and including the final
// byte (or up to the byte that broke it off), 0 when the text ends first.
std::size_t scan_sequence(std::string_view text, std::size_t start, Sequence& seq) {
  std::size_t index = 0;
  bool digits_only = true;
  for (std::size_t pos = start; pos < text.size(); ++pos) {
    const char byte = text[pos];
    if (byte >= 0x30 && byte <= 0x3F) {
      if (pos == start && byte >= '<') seq.prefix = byte;
      else add_parameter_byte(seq, index, byte);
      digits_only = digits_only && byte <= '9';
    } else if (byte >= 0x20 && byte <= 0x2F) {
      // rxvt's Shift suffix: CSI 2 $ is a whole key, not the start of CSI 2 $ y.
      if (byte == '$' && digits_only && seq.count == 1 && !seq.intermediate) {
        seq.final_byte = byte;
        return pos + 1;
      }
      seq.intermediate = true;
    } else if (byte >= 0x40 && byte <= 0x7E) {
      seq.final_byte = byte;
      return pos + 1;
    } else {
      return pos;
    }
  }
  return 0;
}

int parameter(const Sequence& seq, std::size_t index) {
  return index < seq.count && index < seq.params.size() ? seq.params[index] : 0;
}

struct KeyPress {
  Key key;
  Modifiers modifiers;
};

// The key of CSI X or SS3 X. rxvt sends Shift-arrows as CSI a-d and Ctrl-arrows as
// SS3 a-d; `lowercase` says which.
std::optional<KeyPress> letter_key_press(char final_byte, Modifiers lowercase) {
  Modifiers modifiers = kNone;
  if (final_byte >= 'a' && final_byte <= 'd') {
    final_byte = static_cast<char>(final_byte - 'a' + 'A');
    modifiers = lowercase;
  }
  const std::optional<Key> key = letter_key(final_byte);
  if (!key) return std::nullopt;
  return KeyPress{*key, modifiers};
}

// CSI X, or CSI 1;m X with a modifier. Anything else with parameters is a reply, such
// as the cursor position report CSI row;col R; only CSI 1;m R is taken as F3, since
// xterm sends modified F3 that way.
void interpret_letter(const Sequence& seq, std::vector<DecodedInput>& out) {
  const std::optional<KeyPress> press = letter_key_press(seq.final_byte, kShift);
  if (!press || seq.count > 2 || parameter(seq, 0) > 1) return;
  push_extended(out, press->key, press->modifiers | xterm_modifiers(parameter(seq, 1)));
}

void interpret_number(const Sequence& seq, std::vector<DecodedInput>& out) {
  const SuffixModifiers* suffix = suffix_modifiers(seq.final_byte);
  const NumberKey* entry = number_key(parameter(seq, 0));
  if (!suffix || !entry || seq.count > (seq.final_byte == '~' ? 2u : 1u)) return;
  push_extended(out, entry->key, entry->implied | suffix->modifiers | xterm_modifiers(parameter(seq, 1)));
}

// Everything that isn't a key, a mouse report or focus out (device attributes, focus in, paste
// markers, private replies) comes out as nothing.
void interpret_csi(const Sequence& seq, std::vector<DecodedInput>& out) {
  if (seq.prefix == '<' && seq.plain && !seq.intermediate && seq.count == 3 &&
      (seq.final_byte == 'M' || seq.final_byte == 'm')) {
    push_mouse(out, seq.params[0], seq.final_byte == 'm', seq.params[1], seq.params[2]);
    return;
  }
  if (!seq.plain || seq.prefix || seq.intermediate) return;
  if (seq.final_byte == 'O' && seq.count == 0) {  // focus out (mode 1004); focus in is CSI I
    MouseReport report;
    report.kind = MouseReport::Kind::FocusOut;
    out.push_back({DecodedInput::Kind::Mouse, {}, report});
    return;
  }
  if (seq.final_byte == 'M' && seq.count == 3) {  // urxvt's 1015 form
    push_mouse(out, seq.params[0] - 32, false, seq.params[1], seq.params[2]);
  } else if (suffix_modifiers(seq.final_byte)) {
    interpret_number(seq, out);
  } else {
    interpret_letter(seq, out);
  }
}

std::size_t decode_csi(std::string_view text, std::vector<DecodedInput>& out) {
  if (text.size() < 3) return 0;
  if (text[2] == '[') {
    if (text.size() < 4) return 0;
    const std::size_t index = static_cast<std::size_t>(text[3] - 'A');
    if (index < kConsoleFunctionKeys.size()) push_extended(out, kConsoleFunctionKeys[index], kNone);
    const bool final_byte = text[3] >= 0x40 && text[3] <= 0x7E;
    return final_byte ? 4 : 3;  // a byte that doesn't belong starts anew
  }
  Sequence seq;
  const std::size_t length = scan_sequence(text, 2, seq);
  if (length == 0 || seq.final_byte == 0) return length;
  // X10 mouse: CSI M and three raw bytes, each value + 32.
  if (seq.final_byte == 'M' && length == 3) {
    if (text.size() < 6) return 0;
    const auto raw = [&](std::size_t i) { return static_cast<unsigned char>(text[i]) - 32; };
    push_mouse(out, raw(3), false, raw(4), raw(5));
    return 6;
  }
  interpret_csi(seq, out);
  return length;
}

// SS3 and one byte; some older terminals put the modifier in between (SS3 5 P or
// SS3 1;5 P).
std::size_t decode_ss3(std::string_view text, std::vector<DecodedInput>& out) {
  if (text.size() < 3) return 0;
  Sequence seq;
  const std::size_t length = scan_sequence(text, 2, seq);
  if (length == 0 || seq.final_byte == 0) return length;
  if (!seq.plain || seq.prefix || seq.intermediate) return length;
  if (seq.final_byte == 'M') {
    push_ascii(out, '\r');  // keypad Enter in application mode
  } else if (const std::optional<KeyPress> press = letter_key_press(seq.final_byte, kCtrl)) {
    const int modifier = seq.count > 0 ? seq.params[seq.count - 1] : 1;
    push_extended(out, press->key, press->modifiers | xterm_modifiers(modifier));
  }
  return length;
}

// OSC and DCS strings run to BEL or ST (Esc \); another Esc cuts them off.
std::size_t skip_string(std::string_view text) {
  for (std::size_t pos = 2; pos < text.size(); ++pos) {
    if (text[pos] == kBelByte) return pos + 1;
    if (text[pos] != kEscByte) continue;
    if (pos + 1 == text.size()) return 0;
    return text[pos + 1] == '\\' ? pos + 2 : pos;
  }
  return 0;
}

// Esc with a letter or digit is Alt with it.
std::optional<PcKey> alt_key(char byte) {
  if (byte >= '0' && byte <= '9') return PcKey{0, kAltDigitScans[static_cast<std::size_t>(byte - '0')]};
  const bool letter = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
  if (!letter) return std::nullopt;
  return PcKey{0, kAsciiKeys[static_cast<unsigned char>(byte)].scan};
}

constexpr std::size_t kLongestSequence = 32;

// A sequence with more than kLongestSequence bytes before its final byte is no key: it is
// swallowed whole. Checked here, on the whole sequence, so the result is the same whether
// it came in one read or in several (an unfinished one that grows that long is held only
// as a private sequence, see shrink_pending).
std::size_t decode_sequence(std::string_view text, std::vector<DecodedInput>& out,
                            std::size_t (*decode)(std::string_view, std::vector<DecodedInput>&)) {
  const std::size_t before = out.size();
  const std::size_t length = decode(text, out);
  if (length > kLongestSequence + 1) out.resize(before);
  return length;
}

std::size_t decode_escape(std::string_view text, std::vector<DecodedInput>& out) {
  if (text.size() < 2) return 0;
  switch (text[1]) {
    case '[': return decode_sequence(text, out, decode_csi);
    case 'O': return decode_sequence(text, out, decode_ss3);
    case 'P':
    case ']': return skip_string(text);
    default: break;
  }
  if (const std::optional<PcKey> key = alt_key(text[1])) {
    push_key(out, *key);
    return 2;
  }
  // Esc Esc, or Esc with anything else: Esc now, the next byte starts anew.
  push_ascii(out, kEscByte);
  return 1;
}

std::size_t decode_utf8(std::string_view text, std::vector<DecodedInput>& out) {
  std::size_t pos = 0;
  const long code_point = utf8_next(text, pos);
  if (code_point == -2) return 0;
  if (code_point >= 0) push_character(out, static_cast<char32_t>(code_point));
  return pos;
}

// The text of a paste, up to its end marker or to where this read stops being whole.
std::size_t decode_paste(std::string_view text, KeyDecoder& decoder, std::vector<DecodedInput>& out) {
  std::vector<char32_t> chars;
  decoder.paste.active = true;
  const std::size_t length = paste_take(text, decoder.utf8, decoder.paste, chars);
  const bool ended = !decoder.paste.active;
  for (const char32_t c : chars) {
    const std::size_t before = out.size();
    if (c < 0x80) push_ascii(out, static_cast<char>(c));
    else push_character(out, c);
    if (out.size() > before && out.back().kind != DecodedInput::Kind::Key) out.pop_back();
    if (out.size() == before) continue;  // a character CP437 lacks is left out of a paste
    out.back().origin = decoder.paste.text_begun ? KeyOrigin::pasted : KeyOrigin::paste_start;
    decoder.paste.text_begun = true;
  }
  if (ended) decoder.paste = PasteState{};
  return length;
}

// Where the locale is not UTF-8: a valid UTF-8 character all the same, else one ISO 8859-1
// byte (the byte is the code point). The start of a UTF-8 character waits for the rest.
std::size_t decode_utf8_or_latin1(std::string_view text, std::vector<DecodedInput>& out) {
  std::size_t pos = 0;
  const long code_point = utf8_next(text, pos);
  if (code_point == -2) return 0;
  if (code_point >= 0) {
    push_character(out, static_cast<char32_t>(code_point));
    return pos;
  }
  push_character(out, static_cast<unsigned char>(text[0]));
  return 1;
}

// Decodes one key, mouse report, paste or swallowed sequence at the start of text and
// returns its length; 0 when text ends before it does.
std::size_t decode_one(std::string_view text, KeyDecoder& decoder, std::vector<DecodedInput>& out) {
  if (decoder.paste.active) return decode_paste(text, decoder, out);
  if (text.starts_with(kPasteStart))
    return kPasteStart.size() + decode_paste(text.substr(kPasteStart.size()), decoder, out);
  const bool utf8 = decoder.utf8;
  const auto byte = static_cast<unsigned char>(text[0]);
  if (text[0] == kEscByte) return decode_escape(text, out);
  if (byte < 0x80) {
    push_ascii(out, text[0]);
    return 1;
  }
  return utf8 ? decode_utf8(text, out) : decode_utf8_or_latin1(text, out);
}

// What to keep of an unfinished sequence. A string's contents are thrown away anyway,
// so only its introducer and last byte are kept (the last may start its ST). A control
// sequence grown past kLongestSequence is swallowed when it ends: only its introducer is
// kept, with one byte that leaves the scan where it was (digits only, so far, decide
// whether rxvt's '$' ends it), and the decoder notes that it is to be swallowed.
std::string shrink_pending(std::string_view rest, bool& overlong) {
  if (rest.size() > 2 && rest[0] == kEscByte && (rest[1] == ']' || rest[1] == 'P')) {
    std::string kept(rest.substr(0, 2));
    kept += rest.back();
    return kept;
  }
  if (rest.size() <= kLongestSequence) return std::string(rest);
  overlong = true;
  const bool digits_only = rest.find_first_not_of("0123456789", 2) == std::string_view::npos;
  std::string kept(rest.substr(0, 2));
  kept += digits_only ? '1' : '?';
  return kept;
}

// Milliseconds until a pending sequence is delivered or dropped, -1 for none.
int pending_wait_ms(const KeyDecoder& decoder, std::uint64_t now_ms, int delay_ms) {
  if (decoder.pending.empty()) return -1;
  const std::uint64_t waited = now_ms > decoder.pending_since ? now_ms - decoder.pending_since : 0;
  if (waited >= static_cast<std::uint64_t>(delay_ms > 0 ? delay_ms : 0)) return 0;
  return delay_ms - static_cast<int>(waited);
}

// Milliseconds until a paste without input ends, -1 outside a paste.
int paste_wait_ms(const KeyDecoder& decoder, std::uint64_t now_ms) {
  if (!decoder.paste.active) return -1;
  const std::uint64_t waited = now_ms > decoder.paste.last_input_ms ? now_ms - decoder.paste.last_input_ms : 0;
  return waited >= kPasteQuietMs ? 0 : static_cast<int>(kPasteQuietMs - waited);
}

}  // namespace

void key_decoder_feed(KeyDecoder& decoder, std::string_view bytes, std::uint64_t now_ms,
                      std::vector<DecodedInput>& out) {
  const std::size_t held = decoder.pending.size();
  const std::string text = decoder.pending + std::string(bytes);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t before = out.size();
    const std::size_t length = decode_one(std::string_view(text).substr(pos), decoder, out);
    if (length == 0) break;
    if (pos == 0 && decoder.overlong) out.resize(before);  // the end of the over-long one
    decoder.overlong = false;
    pos += length;
  }
  // What is left began arriving when the held bytes did, unless it starts after them.
  if (pos >= held) decoder.pending_since = now_ms;
  decoder.pending = shrink_pending(std::string_view(text).substr(pos), decoder.overlong);
  if (decoder.paste.active) decoder.paste.last_input_ms = now_ms;
}

void key_decoder_expire(KeyDecoder& decoder, std::uint64_t now_ms, int delay_ms, std::vector<DecodedInput>& out) {
  if (paste_wait_ms(decoder, now_ms) == 0) {
    decoder.paste = PasteState{};  // over without its end marker; what is held of it goes too
    decoder.pending.clear();
    decoder.overlong = false;
    return;
  }
  if (pending_wait_ms(decoder, now_ms, delay_ms) != 0) return;
  const std::string& held = decoder.pending;
  if (decoder.paste.active) {
    // Part of a paste's text (an Esc in it, half a character) that nothing completed.
  } else if (held.size() == 1 && held[0] == kEscByte) {
    push_ascii(out, kEscByte);
  } else if (held.size() == 2 && held[0] == kEscByte) {
    // Esc O and Esc P wait for the rest of an SS3 or DCS; nothing came, so they were
    // Alt with the letter after all.
    if (const std::optional<PcKey> key = alt_key(held[1])) push_key(out, *key);
  } else if (!decoder.utf8 && static_cast<unsigned char>(held[0]) >= 0x80) {
    // No UTF-8 character after all: ISO 8859-1 letters, typed alone.
    for (const char byte : held) push_character(out, static_cast<unsigned char>(byte));
  }
  decoder.pending.clear();
  decoder.overlong = false;
}

int key_decoder_wait_ms(const KeyDecoder& decoder, std::uint64_t now_ms, int delay_ms) {
  const int pending = pending_wait_ms(decoder, now_ms, delay_ms);
  const int paste = paste_wait_ms(decoder, now_ms);
  if (pending < 0 || paste < 0) return std::max(pending, paste);
  return std::min(pending, paste);
}
