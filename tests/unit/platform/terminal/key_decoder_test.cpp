/*
 * Feeds terminal bytes to a KeyDecoder and compares what comes out, written as short texts such as
 * "key 4800" or "press 0 10,5", with an expected list. Time is an argument and no clock is read,
 * so waits are tested to the millisecond without sleeping: bytes arrive at a given time, expiry
 * settles what is still unfinished, and key_decoder_wait_ms tells how long that may take. The
 * decoder keeps unfinished bytes between calls, so most tables go through expect_decodes, which
 * cuts the input at every point. The timing and paste tests drive the decoder directly.
 */
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Milliseconds an unfinished sequence may wait for its next bytes. The timing tests also write the
// sums out as plain numbers, such as 100 + 25 = 125, so a new value here means new numbers there.
constexpr int kDelay = 25;

// One decoded input as text, so that keys and mouse reports compare in one list and
// a failure shows what came out. A key is the BIOS word: scan code high, ascii low.
std::string describe(const DecodedInput& input) {
  // Large enough for the longest text: "release" with three 11-character numbers, their separators
  // and the final zero takes 44.
  char text[48];
  if (input.kind == DecodedInput::Kind::Key) {
    std::snprintf(text, sizeof text, "key %02X%02X", input.key.scan, input.key.ascii);
    return text;
  }
  // A character was typed that code page 437 cannot show; it still has its place in the list, so
  // its order among the keys is checked too.
  if (input.kind == DecodedInput::Kind::Unshowable) return "beep";
  const MouseReport& m = input.mouse;
  // Indexed by the enumerator's number, so the names must stand in the order of MouseReport::Kind,
  // one for each.
  static constexpr const char* kKinds[] = {"press", "release", "motion", "wheelup", "wheeldown", "focusout"};
  const char* kind = kKinds[static_cast<int>(m.kind)];
  const bool wheel = m.kind == MouseReport::Kind::WheelUp || m.kind == MouseReport::Kind::WheelDown;
  // Focus-out has no position and a wheel notch no button, so those fields are left out of the
  // text and not compared.
  if (m.kind == MouseReport::Kind::FocusOut) std::snprintf(text, sizeof text, "%s", kind);
  else if (wheel) std::snprintf(text, sizeof text, "%s %d,%d", kind, m.column, m.row);
  else std::snprintf(text, sizeof text, "%s %d %d,%d", kind, m.button, m.column, m.row);
  return text;
}

// Must give the same text as describe: scan 0x1E with ascii 0x61 and the word 0x1E61 both become
// "key 1E61". The padding to four digits matters for words such as 0x0082.
std::string key(unsigned word) {
  char text[16];
  std::snprintf(text, sizeof text, "key %04X", word);
  return text;
}

std::vector<std::string> keys(std::initializer_list<unsigned> words) {
  std::vector<std::string> result;
  for (unsigned word : words) result.push_back(key(word));
  return result;
}

std::vector<std::string> describe_all(const std::vector<DecodedInput>& inputs) {
  std::vector<std::string> described;
  for (const DecodedInput& input : inputs) described.push_back(describe(input));
  return described;
}

// Returns only what this call produced; bytes that do not yet make an input stay in the decoder
// for the next call.
std::vector<std::string> feed(KeyDecoder& decoder, std::string_view bytes, std::uint64_t now = 0) {
  std::vector<DecodedInput> out;
  key_decoder_feed(decoder, bytes, now, out);
  return describe_all(out);
}

std::vector<std::string> expire(KeyDecoder& decoder, std::uint64_t now) {
  std::vector<DecodedInput> out;
  key_decoder_expire(decoder, now, kDelay, out);
  return describe_all(out);
}

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// The bytes decode to `expected` at once, whole, cut in two at every point, and fed
// one byte at a time; nothing stays pending and nothing waits for a timeout.
void expect_decodes(std::string_view bytes, const std::vector<std::string>& expected, bool utf8 = true) {
  // Cut 0 is the whole input at once, after an empty read. Each round takes a new decoder, so
  // nothing left by one cut can help or spoil the next.
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    KeyDecoder decoder;
    decoder.utf8 = utf8;
    std::vector<std::string> out = feed(decoder, bytes.substr(0, cut));
    append(out, feed(decoder, bytes.substr(cut)));
    EXPECT_EQ(out, expected) << "cut at " << cut;
    // Input that ends in a lone Esc cannot be tested here, since it would rightly stay pending;
    // such cases have tests of their own.
    EXPECT_EQ(decoder.pending, "") << "cut at " << cut;
  }
  KeyDecoder decoder;
  decoder.utf8 = utf8;
  std::vector<std::string> out;
  for (char byte : bytes) append(out, feed(decoder, std::string_view(&byte, 1)));
  EXPECT_EQ(out, expected) << "byte by byte";
  EXPECT_EQ(decoder.pending, "") << "byte by byte";
}

struct Case {
  const char* what;
  std::string bytes;
  // An empty list means that the bytes are swallowed without a key.
  std::vector<std::string> expected;
};

TEST(KeyDecoder, DecodesWhatTerminalsSend) {
  // Extended keys have a low byte of 0, so Up is 0x4800. An xterm modifier is 1 plus Shift 1, Alt
  // 2, Ctrl 4 and Meta 8: 5 is Ctrl, 7 is Ctrl-Alt, 9 is Meta. Literals are split after an escape
  // where the next character is a hex digit, because "\x1b1" would be read as one number.
  const Case cases[] = {
      // Plain keys, with the scan code a PC keyboard gives them.
      {"letter", "a", keys({0x1E61})},
      {"capital", "Q", keys({0x1051})},
      {"digit and symbols", "1!/?", keys({0x0231, 0x0221, 0x352F, 0x353F})},
      {"space", " ", keys({0x3920})},
      {"Enter", "\r", keys({0x1C0D})},
      {"LF is Ctrl-Enter", "\n", keys({0x1C0A})},
      {"Backspace DEL and BS", "\x7f\x08", keys({0x0E08, 0x0E08})},
      {"Tab", "\t", keys({0x0F09})},
      {"Ctrl-A and Ctrl-Z", "\x01\x1a", keys({0x1E01, 0x2C1A})},
      {"Shift-Tab", "\x1b[Z", keys({0x0F00})},
      // xterm, and tmux and screen, which send the xterm forms.
      {"xterm arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", keys({0x4800, 0x5000, 0x4D00, 0x4B00})},
      {"xterm application arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", keys({0x4800, 0x5000, 0x4D00, 0x4B00})},
      {"xterm Home End", "\x1b[H\x1b[F\x1bOH\x1bOF", keys({0x4700, 0x4F00, 0x4700, 0x4F00})},
      {"xterm Ctrl-Left Ctrl-Right Ctrl-End", "\x1b[1;5D\x1b[1;5C\x1b[1;5F", keys({0x7300, 0x7400, 0x7500})},
      {"xterm Shift-Up is Up", "\x1b[1;2A", keys({0x4800})},
      {"xterm Alt-Up, Meta-Down", "\x1b[1;3A\x1b[1;9B", keys({0x9800, 0xA000})},
      {"xterm Ctrl-Alt-Home is Alt-Home", "\x1b[1;7H", keys({0x9700})},
      {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", keys({0x3B00, 0x3C00, 0x3D00, 0x3E00})},
      {"xterm F5 F10 F11 F12", "\x1b[15~\x1b[21~\x1b[23~\x1b[24~", keys({0x3F00, 0x4400, 0x8500, 0x8600})},
      {"xterm Shift-F1 Ctrl-F1 Alt-F3", "\x1b[1;2P\x1b[1;5P\x1b[1;3R", keys({0x5400, 0x5E00, 0x6A00})},
      {"xterm modified F5 F10 F11 F12", "\x1b[15;2~\x1b[21;5~\x1b[23;3~\x1b[24;2~",
       keys({0x5800, 0x6700, 0x8B00, 0x8800})},
      {"xterm editing keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", keys({0x5200, 0x5300, 0x4900, 0x5100})},
      {"xterm Ctrl-Del Alt-PgDn Ctrl-PgUp", "\x1b[3;5~\x1b[6;3~\x1b[5;5~", keys({0x9300, 0xA100, 0x8400})},
      {"tmux Home End", "\x1b[1~\x1b[4~", keys({0x4700, 0x4F00})},
      {"keypad Enter", "\x1bOM", keys({0x1C0D})},
      {"SS3 with modifier", "\x1bO5P\x1bO1;3A", keys({0x5E00, 0x9800})},
      // rxvt.
      {"rxvt Home End", "\x1b[7~\x1b[8~", keys({0x4700, 0x4F00})},
      {"rxvt F1 F4", "\x1b[11~\x1b[14~", keys({0x3B00, 0x3E00})},
      {"rxvt Shift-F3 Shift-F10", "\x1b[25~\x1b[34~", keys({0x5600, 0x5D00})},
      {"rxvt Ctrl-F1 Shift-F11", "\x1b[11^\x1b[23$", keys({0x5E00, 0x8700})},
      {"rxvt Shift-Ins Ctrl-End Ctrl-Shift-Del", "\x1b[2$\x1b[8^\x1b[3@", keys({0x5200, 0x7500, 0x9300})},
      {"rxvt Shift-Up", "\x1b[a", keys({0x4800})},
      {"rxvt Ctrl-Left Ctrl-Right", "\x1bOd\x1bOc", keys({0x7300, 0x7400})},
      // The Linux console.
      {"console F1 F5", "\x1b[[A\x1b[[E", keys({0x3B00, 0x3F00})},
      // Esc and what follows it.
      {"Alt-x", "\x1bx", keys({0x2D00})},
      {"Alt-digits",
       "\x1b"
       "1\x1b"
       "9\x1b"
       "0",
       keys({0x7800, 0x8000, 0x8100})},
      {"Esc then a symbol", "\x1b.", keys({0x011B, 0x342E})},
      {"Esc then a control", "\x1b\r", keys({0x011B, 0x1C0D})},
      {"Esc Esc then Up", "\x1b\x1b[A", keys({0x011B, 0x4800})},
      {"pasted text", "\x1b[200~hi\x1b[201~", keys({0x2368, 0x1769})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_decodes(c.bytes, c.expected);
  }
}

TEST(KeyDecoder, FunctionKeysUnderEachModifier) {
  // xterm's F1-F12 as CSI n;m X, with m none (1), Shift (2), Alt (3) and Ctrl (5).
  struct Form {
    // F1 to F4 share the number 1 and differ in the final byte; from F5 on the number tells the
    // key and the final byte is a tilde. The numbers are not consecutive: 16 and 22 are left out.
    const char* number;
    char final_byte;
  };
  const Form forms[12] = {{"1", 'P'},  {"1", 'Q'},  {"1", 'R'},  {"1", 'S'},  {"15", '~'}, {"17", '~'},
                          {"18", '~'}, {"19", '~'}, {"20", '~'}, {"21", '~'}, {"23", '~'}, {"24", '~'}};
  struct Column {
    int modifier;
    unsigned f1, f11;  // the first scan code of F1-F10 and of F11-F12
  };
  const Column columns[] = {{1, 0x3B, 0x85}, {2, 0x54, 0x87}, {3, 0x68, 0x8B}, {5, 0x5E, 0x89}};
  for (const Column& column : columns) {
    for (unsigned f = 0; f < 12; ++f) {
      const std::string bytes =
          std::string("\x1b[") + forms[f].number + ";" + std::to_string(column.modifier) + forms[f].final_byte;
      // The codes of F11 and F12 do not follow those of F10, hence two bases. Plain F7 has f = 6
      // and gives 0x3B + 6 = 0x41; Ctrl-F12 has f = 11 and gives 0x89 + 1 = 0x8A.
      const unsigned scan = f < 10 ? column.f1 + f : column.f11 + (f - 10);
      KeyDecoder decoder;
      EXPECT_EQ(feed(decoder, bytes), keys({scan << 8})) << "F" << f + 1 << " m=" << column.modifier;
    }
  }
}

TEST(KeyDecoder, AltLettersEitherCase) {
  struct Row {
    std::string_view letters;
    unsigned first_scan;
  };
  // Scan codes run from left to right along each row of the keyboard, so a row needs only its
  // first: "w" is 0x10 + 1 = 0x11, and Alt-W is the word 0x1100.
  const Row rows[] = {{"qwertyuiop", 0x10}, {"asdfghjkl", 0x1E}, {"zxcvbnm", 0x2C}};
  for (const Row& row : rows) {
    for (std::size_t i = 0; i < row.letters.size(); ++i) {
      const char lower = row.letters[i];
      const char upper = static_cast<char>(lower - 'a' + 'A');
      const unsigned word = (row.first_scan + static_cast<unsigned>(i)) << 8;
      SCOPED_TRACE(std::string(1, lower));
      KeyDecoder decoder;
      EXPECT_EQ(feed(decoder, std::string("\x1b") + lower), keys({word}));
      // Esc O and Esc P begin an SS3 and a DCS; alone they are Alt-O and Alt-P once
      // the wait is over.
      std::vector<std::string> out = feed(decoder, std::string("\x1b") + upper);
      // The bytes were fed at time 0, so this is the moment the wait ends. For letters that were
      // decoded at once nothing is pending and nothing is added.
      append(out, expire(decoder, kDelay));
      EXPECT_EQ(out, keys({word}));
    }
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheDelay) {
  KeyDecoder decoder;
  // -1 means that the decoder waits for nothing, so the caller needs no time limit.
  EXPECT_EQ(key_decoder_wait_ms(decoder, 100, kDelay), -1);
  EXPECT_TRUE(feed(decoder, "\x1b", 100).empty());
  EXPECT_EQ(key_decoder_wait_ms(decoder, 100, kDelay), 25);
  EXPECT_TRUE(feed(decoder, "", 110).empty());  // an empty read doesn't restart the wait
  // Still counted from the Esc at 100: 100 + 25 - 110 = 15.
  EXPECT_EQ(key_decoder_wait_ms(decoder, 110, kDelay), 15);
  // The limit itself counts as run out: at 124 the Esc is held, at 125 it is delivered, and later
  // calls do not give it again.
  EXPECT_TRUE(expire(decoder, 124).empty());
  EXPECT_EQ(expire(decoder, 125), keys({0x011B}));
  EXPECT_EQ(key_decoder_wait_ms(decoder, 125, kDelay), -1);
  EXPECT_TRUE(expire(decoder, 200).empty());
}

TEST(KeyDecoder, EscEscDeliversTheFirstAtOnce) {
  KeyDecoder decoder;
  // A second Esc settles that the first begins no sequence, so the first comes out without a wait.
  // The second may still begin one and starts a full wait of its own.
  EXPECT_EQ(feed(decoder, "\x1b\x1b", 0), keys({0x011B}));
  EXPECT_EQ(key_decoder_wait_ms(decoder, 0, kDelay), 25);
  EXPECT_EQ(expire(decoder, 25), keys({0x011B}));
}

TEST(KeyDecoder, IncompleteSequenceIsDroppedWhole) {
  KeyDecoder decoder;
  EXPECT_TRUE(feed(decoder, "\x1b[1;", 0).empty());
  EXPECT_TRUE(feed(decoder, "5", 20).empty());
  EXPECT_EQ(key_decoder_wait_ms(decoder, 20, kDelay), 5);  // timed from its first byte
  // Unlike a lone Esc, a half-finished sequence yields no key when its time is up, not even the
  // Esc it began with.
  EXPECT_TRUE(expire(decoder, 25).empty());
  EXPECT_EQ(decoder.pending, "");
  EXPECT_EQ(feed(decoder, "D", 30), keys({0x2044}));  // the tail is a plain key now

  // Esc [ alone is no key either; a cut UTF-8 character goes the same way.
  for (std::string_view start : {"\x1b[", "\xc3", "\x1b]0;tit"}) {
    KeyDecoder other;
    EXPECT_TRUE(feed(other, start, 0).empty());
    EXPECT_EQ(key_decoder_wait_ms(other, 0, kDelay), 25);
    EXPECT_TRUE(expire(other, 25).empty());
    EXPECT_EQ(other.pending, "");
  }
}

TEST(KeyDecoder, TypedCharactersBecomeCp437) {
  struct Text {
    const char* what;
    std::string bytes;
    bool utf8;
    // A valid character without a CP437 code gives "beep", while a byte that is invalid in UTF-8
    // vanishes without a trace.
    std::vector<std::string> expected;
  };
  // Typed characters beyond ASCII carry scan code 0. Outside a UTF-8 locale, bytes that form UTF-8
  // are still read as such and the others as ISO 8859-1: in the last case E9 is not followed by a
  // continuation byte and becomes 0x82, FC becomes 0x81, and C3 before "a" is a letter without a
  // code, so it beeps.
  const Text cases[] = {
      {"e acute", "\xc3\xa9", true, keys({0x0082})},
      {"n tilde and a shade", "\xc3\xb1\xe2\x96\x91", true, keys({0x00A4, 0x00B0})},
      {"euro sign has no CP437 code",
       "\xe2\x82\xac"
       "a",
       true,
       {"beep", key(0x1E61)}},
      {"emoji has no CP437 code",
       "\xf0\x9f\x98\x80"
       "a",
       true,
       {"beep", key(0x1E61)}},
      {"invalid byte dropped",
       "\xff"
       "a",
       true, keys({0x1E61})},
      {"ISO 8859-1 e acute",
       "\xe9"
       "a",
       false, keys({0x0082, 0x1E61})},
      {"ISO 8859-1 currency sign has no CP437 code",
       "\xa4"
       "a",
       false,
       {"beep", key(0x1E61)}},
      {"UTF-8 e acute and u umlaut outside a UTF-8 locale", "\xc3\xa9 \xc3\xbc", false, keys({0x0082, 0x3920, 0x0081})},
      {"ISO 8859-1 bytes that are no UTF-8",
       "\xe9\xfc\xc3"
       "a",
       false,
       {key(0x0082), key(0x0081), "beep", key(0x1E61)}},
  };
  for (const Text& c : cases) {
    SCOPED_TRACE(c.what);
    expect_decodes(c.bytes, c.expected, c.utf8);
  }
}

// Outside a UTF-8 locale a byte that could start a UTF-8 character waits for the rest; when
// none comes it is the ISO 8859-1 letter.
TEST(KeyDecoder, ALoneIso8859LetterOutsideAUtf8LocaleComesAfterTheWait) {
  for (const std::string_view bytes : {"\xe9", "\xf0\x9f"}) {
    KeyDecoder decoder;
    decoder.utf8 = false;
    EXPECT_TRUE(feed(decoder, bytes, 0).empty());
    EXPECT_TRUE(expire(decoder, kDelay - 1).empty());
    // When the wait ends each held byte stands for itself: E9 is the e acute, while F0 and 9F have
    // no CP437 code and beep once each.
    const std::vector<std::string> expected =
        bytes.size() == 1 ? keys({0x0082}) : std::vector<std::string>{"beep", "beep"};
    EXPECT_EQ(expire(decoder, kDelay), expected);
    EXPECT_EQ(decoder.pending, "");
  }
}

TEST(KeyDecoder, SwallowsRepliesAndUnknownSequences) {
  // Some replies end like keys. A cursor report ends in R as a modified F3 does, but F3 has 1 as
  // its first number: "[1;3R" is Alt-F3 above, while "[5;1R" must give nothing. Over-long
  // sequences are swallowed up to and including their final byte, even where that byte would end a
  // key.
  const Case cases[] = {
      {"cursor position report", "\x1b[24;80R", {}},
      {"cursor position report in column 1", "\x1b[5;1R", {}},
      {"primary device attributes", "\x1b[?62;22c", {}},
      {"secondary device attributes", "\x1b[>41;350;0c", {}},
      {"focus in", "\x1b[I", {}},
      {"mode report", "\x1b[?1;2$y", {}},
      {"unknown CSI", "\x1b[99~\x1b[1;5X\x1b[E", {}},
      {"kitty-style parameters", "\x1b[97:65;5u", {}},
      {"unknown SS3", "\x1bOx", {}},
      {"OSC ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07", {}},
      {"OSC ended by ST", "\x1b]10;rgb:ffff/ffff/ffff\x1b\\", {}},
      {"DCS", "\x1bP1$r0m\x1b\\", {}},
      {"absurdly long CSI", "\x1b[" + std::string(60, '1') + "~", {}},
      {"absurdly long CSI ending like an arrow", "\x1b[" + std::string(40, '1') + ";5A", {}},
      {"absurdly long SS3 ending like keypad Enter", "\x1bO" + std::string(33, '7') + "M", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The "x" shows where the swallowing stops. If it went on too long the x would be lost; if it
    // stopped too early, the tail would come out as keys before it.
    expect_decodes(c.bytes + "x", keys({0x2D78}));
  }
  // Over-long, then what would have ended it as rxvt's Shift suffix: the same however cut.
  expect_decodes("\x1bO" + std::string(31, '1') + "$$2[", keys({0x0524, 0x0332, 0x1A5B}));
}

TEST(KeyDecoder, BrokenSequenceLetsTheNextKeyThrough) {
  // A sequence cut off by a new Esc (or an OSC by a CSI) is dropped; the new one counts.
  expect_decodes("\x1b[1;\x1b[A", keys({0x4800}));
  // The Esc inside an OSC could begin its ST terminator. Followed by "[" and not by a backslash,
  // it ends the title and begins a sequence of its own, here Down.
  expect_decodes("\x1b]0;title\x1b[B", keys({0x5000}));
}

TEST(KeyDecoder, MouseReports) {
  // Terminals number the buttons left 0, middle 1, right 2; the reports swap the last two. Motion
  // adds 32, Ctrl 16, and the wheel starts at 64, so 35 is motion with no button, given as -1. X10
  // sends each value as a byte 32 higher: "*" is 42 - 32 = column 10, "%" is 37 - 32 = row 5, and
  // "#" is 3, a release that does not name its button.
  const Case cases[] = {
      {"SGR left press and release", "\x1b[<0;10;5M\x1b[<0;10;5m", {"press 0 10,5", "release 0 10,5"}},
      {"SGR right and middle", "\x1b[<2;3;4M\x1b[<1;3;4M", {"press 1 3,4", "press 2 3,4"}},
      {"SGR drag and bare motion", "\x1b[<32;11;5M\x1b[<35;12;6M", {"motion 0 11,5", "motion -1 12,6"}},
      {"SGR wheel", "\x1b[<64;1;2M\x1b[<65;3;4M", {"wheelup 1,2", "wheeldown 3,4"}},
      {"SGR Ctrl-click ignores the modifier", "\x1b[<16;2;2M", {"press 0 2,2"}},
      {"SGR beyond 223 columns", "\x1b[<0;300;100M", {"press 0 300,100"}},
      {"X10 press and release", "\x1b[M *%\x1b[M#*%", {"press 0 10,5", "release -1 10,5"}},
      {"X10 right press", "\x1b[M\"!!", {"press 1 1,1"}},
      {"X10 drag", "\x1b[M@+%", {"motion 0 11,5"}},
      {"X10 wheel", "\x1b[M`!!\x1b[Ma!\"", {"wheelup 1,1", "wheeldown 1,2"}},
      {"X10 bytes above 127 are raw, not UTF-8", "\x1b[M \xff\xc3", {"press 0 223,163"}},
      {"urxvt form", "\x1b[32;10;5M", {"press 0 10,5"}},
      {"SGR wheel left is not reported", "\x1b[<66;1;1M", {}},
      {"focus out between reports", "\x1b[<0;2;2M\x1b[O\x1b[I", {"press 0 2,2", "focusout"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_decodes(c.bytes, c.expected);
  }
}

}  // namespace

namespace {

// A bracketed paste is characters, whatever it holds and however the reads cut it: line
// breaks and tabs are blanks (CR LF one blank), control bytes and sequences inside it are
// no keys, and only its first character is marked as a paste's start.
TEST(KeyDecoderPaste, APasteIsTextAcrossReads) {
  struct PasteCase {
    const char* what;
    // Each string is one read. The cuts are chosen by hand, since expect_decodes compares the keys
    // alone and would not see where they came from.
    std::vector<std::string> reads;
    std::string text;   // the characters that come out as pasted
    std::string after;  // typed keys after the paste
  };
  // Inside a paste an Esc is dropped and what follows is plain text, so the bytes of F1 leave
  // "OP". A CR at the end of a read must be remembered, or the LF opening the next would add a
  // second blank. An Esc at the end must be held, as it may begin the end marker.
  const PasteCase cases[] = {
      {"one read", {"\x1b[200~Owens\r\x1b[201~x"}, "Owens ", "x"},
      {"CR LF cut between reads", {"\x1b[200~ab\r", "\ncd\x1b[201~"}, "ab cd", ""},
      {"the end marker cut", {"\x1b[200~ab\x1b[2", "01~\r"}, "ab", "\r"},
      {"the start marker cut", {"\x1b[20", "0~a\tb\x1b[201~"}, "a b", ""},
      {"keys and controls inside are text or nothing", {"\x1b[200~\x1bOP\x03z\n\n\x1b[201~"}, "OPz  ", ""},
      {"a UTF-8 character cut", {"\x1b[200~\xc3", "\xa9\x1b[201~"}, "\x82", ""},
      {"an Esc inside, the read ending in another",
       {"\x1b[200~\x1b" + std::string(40, 'a') + "\x1b", "[201~"},
       std::string(40, 'a'),
       ""},
  };
  for (const PasteCase& c : cases) {
    SCOPED_TRACE(c.what);
    KeyDecoder decoder;
    std::vector<DecodedInput> out;
    // Every read comes at time 0, so only the end marker can end the paste here.
    for (const std::string& read : c.reads) key_decoder_feed(decoder, read, 0, out);
    std::string text, after;
    int starts = 0;
    for (const DecodedInput& input : out) {
      ASSERT_EQ(input.kind, DecodedInput::Kind::Key);
      if (input.origin == KeyOrigin::typed) {
        after += static_cast<char>(input.key.ascii);
        continue;
      }
      // Typed keys may only follow the paste, so none may have been collected when a pasted
      // character turns up.
      EXPECT_TRUE(after.empty()) << "a typed key came inside the paste";
      if (input.origin == KeyOrigin::paste_start) ++starts;
      text += static_cast<char>(input.key.ascii);
    }
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(starts, 1);
  }
}

// A paste whose end marker never comes ends once no byte came for a while; a key then is a
// key. Bytes that keep coming (a burst of reads) keep it on.
TEST(KeyDecoderPaste, APasteWithoutItsEndMarkerEndsWhenTheInputStops) {
  KeyDecoder decoder;
  std::vector<DecodedInput> out;
  key_decoder_feed(decoder, "\x1b[200~Owe", 1000, out);
  // Within a paste the limit is kPasteQuietMs and not the 50 ms passed in for sequences.
  EXPECT_EQ(key_decoder_wait_ms(decoder, 1000, 50), static_cast<int>(kPasteQuietMs));
  key_decoder_expire(decoder, 1000 + kPasteQuietMs - 1, 50, out);
  // One millisecond before the limit the paste is still on, and these bytes start the quiet time
  // anew. The next limit is 1000 + 2 * kPasteQuietMs - 1, again one millisecond after the
  // following expiry.
  key_decoder_feed(decoder, "ns", 1000 + kPasteQuietMs - 1, out);
  key_decoder_expire(decoder, 1000 + 2 * kPasteQuietMs - 2, 50, out);
  // The bytes of F10, sent here within the paste and again after it: first they are text, then a
  // key.
  key_decoder_feed(decoder, "\x1b[21~", 1000 + 2 * kPasteQuietMs - 2, out);
  ASSERT_FALSE(out.empty());
  for (const DecodedInput& input : out) EXPECT_NE(input.origin, KeyOrigin::typed) << "what came in time is the paste's";
  const std::size_t pasted = out.size();
  // The last bytes came at 1000 + 2 * kPasteQuietMs - 2, so this is 2 ms past the limit. The wait
  // is then 0, since -1 would mean that nothing is pending.
  const std::uint64_t quiet = 1000 + 3 * kPasteQuietMs;
  EXPECT_EQ(key_decoder_wait_ms(decoder, quiet, 50), 0);
  key_decoder_expire(decoder, quiet, 50, out);
  EXPECT_EQ(key_decoder_wait_ms(decoder, quiet, 50), -1) << "the paste is over";
  key_decoder_feed(decoder, "\x1b[21~", quiet, out);
  // One more input in all: ending the paste added nothing, and the same bytes now make a single
  // key.
  ASSERT_EQ(out.size(), pasted + 1);
  EXPECT_EQ(out.back().origin, KeyOrigin::typed);
  EXPECT_EQ(out.back().key.scan, 0x44) << "F10";
}

}  // namespace
