#pragma once
// Turns the bytes a terminal sends into PC keystrokes and mouse reports.
// Table-driven: xterm and its kin, tmux and screen, rxvt, the Linux console.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/keys.h"
#include "platform/host/mouse_report.h"
#include "platform/terminal/paste_text.h"

struct DecodedInput {
  // Unshowable: a typed character that CP437 lacks, so no key; the user hears a beep.
  enum class Kind : std::uint8_t { Key, Mouse, Unshowable };
  Kind kind = Kind::Key;
  PcKey key{};
  MouseReport mouse{};
  KeyOrigin origin = KeyOrigin::typed;
};

struct KeyDecoder {
  std::string pending;              // an incomplete sequence (or UTF-8 character) kept between reads
  std::uint64_t pending_since = 0;  // when its first byte arrived
  // The locale says the terminal sends UTF-8. Where it does not, bytes that form valid
  // UTF-8 are still read as UTF-8 (a UTF-8 terminal over SSH with LANG=C), any other byte
  // as ISO 8859-1.
  bool utf8 = true;
  bool overlong = false;  // `pending` stands for a sequence too long to be a key
  PasteState paste;       // inside a bracketed paste: its text is characters, not keys
};

// Decodes bytes (which may end in the middle of a sequence) and appends what is complete.
void key_decoder_feed(KeyDecoder& decoder, std::string_view bytes, std::uint64_t now_ms,
                      std::vector<DecodedInput>& out);

// After delay_ms without the rest, a pending lone Esc is delivered as Esc; the start of a
// UTF-8 character where the locale is not UTF-8 as its ISO 8859-1 letters; any other
// incomplete sequence is dropped whole. A paste that has had no input for kPasteQuietMs
// ends, so what comes next is keys.
void key_decoder_expire(KeyDecoder& decoder, std::uint64_t now_ms, int delay_ms, std::vector<DecodedInput>& out);

// Milliseconds until key_decoder_expire would act, or -1 when nothing is pending and no paste is on.
int key_decoder_wait_ms(const KeyDecoder& decoder, std::uint64_t now_ms, int delay_ms);
