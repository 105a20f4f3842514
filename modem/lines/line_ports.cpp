#include "modem/lines/line_ports.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/files/user_places.h"
#include "platform/serial/serial_device.h"

namespace {

struct Prefix {
  std::string_view word;
  LineType type;
};
constexpr std::array<Prefix, 3> kLineWords = {
    {{"modemmanager", LineType::modemmanager}, {"baresip", LineType::baresip}, {"desktop", LineType::desktop}}};

constexpr std::string_view kBlanks = " \t\r";

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

PortName read_port_name(std::string_view text) {
  text = trimmed(text);
  for (const Prefix& prefix : kLineWords) {
    const std::string_view head = text.substr(0, prefix.word.size());
    if (!same_letters(head, prefix.word)) continue;
    const std::string_view rest = text.substr(head.size());
    if (rest.empty()) return {prefix.type, std::string(text), {}};
    if (rest.front() == ':') return {prefix.type, std::string(text), std::string(rest.substr(1))};
  }
  return {LineType::serial, std::string(text), std::string(text)};
}

std::optional<std::string> ports_file_entry(std::string_view file_text, int port) {
  const std::string key = "COM" + std::to_string(port + 1);
  std::optional<std::string> found;
  while (!file_text.empty()) {
    const std::size_t end = file_text.find('\n');
    const std::string_view line = trimmed(file_text.substr(0, end));
    file_text = end == std::string_view::npos ? std::string_view{} : file_text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || !same_letters(trimmed(line.substr(0, equals)), key)) continue;
    found = std::string(trimmed(line.substr(equals + 1)));
  }
  return found;
}

std::string ports_file_path() {
  const std::string folder = user_config_folder();
  return folder.empty() ? std::string{} : folder + "/ports";
}

std::string configured_port_name(int port) {
  if (port < 0 || port >= kSerialPortCount) return {};
  const std::string variable = "TELVANTO_COM" + std::to_string(port + 1);
  if (const char* value = std::getenv(variable.c_str()); value != nullptr && *value != '\0') return value;
  const std::string path = ports_file_path();
  if (path.empty()) return {};
  return ports_file_entry(file_text(path), port).value_or(std::string{});
}

PortName port_name(int port) {
  const std::string name = configured_port_name(port);
  if (name.empty()) return read_port_name(serial_device_path(port));
  return read_port_name(name);
}
