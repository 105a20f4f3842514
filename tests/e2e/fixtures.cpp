/*
 * Builds the input files and expected texts that the end-to-end tests compare against. Directory
 * entries are generated from a running number, so equal numbers give equal lines, and are joined
 * into file text. A config is encoded field by field into a fixed-size byte record, which serves
 * both as the file written before a run and as the content expected after it.
 */
#include "tests/e2e/fixtures.h"

#include <cstdio>

namespace {

constexpr std::array<std::string_view, 26> kSurnames = {
    "Abernook",  "Brindlecombe", "Cawthorpe", "Dunvarren",   "Elsworthy", "Fennimore",  "Gallowmere",
    "Hazelrig",  "Ivesdale",     "Jarrowby",  "Kestermoor",  "Larkspur",  "Mossington", "Nettlefold",
    "Oakhanger", "Pellingham",   "Quillon",   "Rookwood",    "Saltmarsh", "Thornaby",   "Umbercott",
    "Vellacott", "Wetherell",    "Xanthorpe", "Yarrowfield", "Zennor",
};
constexpr std::array<std::string_view, 4> kGivenNames = {"Ada", "Bram", "Cleo", "Dov"};

void put16(std::array<std::uint8_t, kConfigBytes>& out, std::size_t offset, std::int16_t value) {
  const auto v = static_cast<std::uint16_t>(value);
  // Low byte first whatever the host's byte order: 258 is stored as 2, 1. Going through the
  // unsigned type gives negative values their two's complement bytes.
  out[offset] = static_cast<std::uint8_t>(v & 0xFF);
  out[offset + 1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::array<std::uint8_t, kConfigBytes>& out, std::size_t offset, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) out[offset + i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

// A zero-terminated text field of `width` characters, blank-padded when `pad`.
void put_text(std::array<std::uint8_t, kConfigBytes>& out, std::size_t offset, std::size_t width, std::string_view text,
              bool pad) {
  for (std::size_t i = 0; i < width; ++i) {
    out[offset + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : (pad ? ' ' : 0);
  }
  // The field takes width + 1 bytes, and longer text is cut at `width`, so this zero always fits.
  out[offset + width] = 0;
}

}  // namespace

std::string person(int k) {
  const auto index = static_cast<std::size_t>(k);
  // The given name moves on after each 26 surnames: 0 is "Abernook, Ada", 26 "Abernook, Bram".
  // Names repeat from 104 on.
  std::string name = std::string(kSurnames[index % 26]) + ", " + std::string(kGivenNames[(index / 26) % 4]);
  name.resize(28, ' ');
  std::array<char, 16> number{};
  std::snprintf(number.data(), number.size(), "555-01%02d", k % 100);
  return name + number.data();
}

std::vector<std::string> people(int count) {
  std::vector<std::string> lines;
  for (int k = 0; k < count; ++k) lines.push_back(person(k));
  return lines;
}

std::string directory_text(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets its line end too; no lines give an empty text.
  for (const auto& line : lines) text += line + "\n";
  return text;
}

std::string padded(std::string_view line) {
  std::string row(line.substr(0, 80));
  row.resize(80, ' ');
  return row;
}

std::array<std::uint8_t, kConfigBytes> encode_config(const TestConfig& c) {
  std::array<std::uint8_t, kConfigBytes> out{};
  put16(out, 0, c.border_color);
  put16(out, 2, c.title_color);
  put16(out, 4, c.text_color);
  put16(out, 6, c.prompt_color);
  put16(out, 8, c.highlight_text_color);
  put16(out, 10, c.hot_letter_color);
  put16(out, 12, c.screen_foreground);
  put32(out, 14, c.menu_background);
  put32(out, 18, c.highlight_background);
  put32(out, 22, c.screen_background);
  put16(out, 26, c.outline_style);
  put16(out, 28, c.shadow_on);
  put16(out, 30, c.baud_rate);
  put16(out, 32, c.com_port);
  // Offsets count the terminators: 4 characters from 34 end with a zero at 38, so the next field
  // starts at 39.
  put_text(out, 34, 4, c.dial_command, false);
  put_text(out, 39, 20, c.dial_prefix, true);
  put_text(out, 60, 40, c.init_string, true);
  out[101] = c.reserved;
  return out;
}

void write_config(const std::filesystem::path& file, const TestConfig& config) {
  write_file(file, config_file_text(config));
}

std::string config_file_text(const TestConfig& config) {
  const auto bytes = encode_config(config);
  // Built from the byte range, since the record contains zeros that would end a C string early.
  return std::string(bytes.begin(), bytes.end());
}
