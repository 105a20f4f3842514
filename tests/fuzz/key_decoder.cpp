// Any byte stream from the terminal, cut into reads anywhere: decoding never crashes, and
// the keys and mouse reports do not depend on where the reads were cut, and what the decoder
// holds between reads stays a few bytes however long an unfinished sequence grows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal/key_decoder.h"

namespace {

// An unfinished control sequence is kept up to its longest key (32 bytes and the
// introducer); anything longer, and any string, is held as a few bytes only.
constexpr std::size_t kMostHeld = 40;

bool same(const DecodedInput& a, const DecodedInput& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == DecodedInput::Kind::Key) return a.key.ascii == b.key.ascii && a.key.scan == b.key.scan;
  return a.mouse.kind == b.mouse.kind && a.mouse.button == b.mouse.button && a.mouse.row == b.mouse.row &&
         a.mouse.column == b.mouse.column;
}

// The first byte says whether the terminal speaks UTF-8 and where the reads are cut: every
// `step` bytes, step taken from the low bits.
std::vector<DecodedInput> decode(std::string_view bytes, bool utf8, std::size_t step) {
  KeyDecoder decoder;
  decoder.utf8 = utf8;
  std::vector<DecodedInput> out;
  for (std::size_t pos = 0; pos < bytes.size(); pos += step) {
    key_decoder_feed(decoder, bytes.substr(pos, step), 0, out);
    if (decoder.pending.size() > kMostHeld) std::abort();
  }
  key_decoder_expire(decoder, 1000, 25, out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool utf8 = (data[0] & 0x80) != 0;
  const std::size_t step = 1 + (data[0] & 0x0F);
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto whole = decode(bytes, utf8, bytes.size() + 1);
  const auto split = decode(bytes, utf8, step);
  if (whole.size() != split.size()) std::abort();
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (!same(whole[i], split[i])) std::abort();
  }
  return 0;
}
