#include "modem/com_port.h"

#include <algorithm>
#include <span>

#include "platform/pc/clock.h"
#include "platform/serial/serial_device.h"

namespace {

constexpr int kTicksPerSecond = 18;
constexpr std::size_t kLongestPauseRun = 3600;
constexpr std::uint8_t kCarrierDetect = 0x80;
constexpr std::uint16_t kModemStatusOffset = 6;

int current_port = 0;
ReceiveBuffer buffer;

bool has_row(int port) { return port >= 0 && port < static_cast<int>(com_ports.size()); }

std::size_t next(std::size_t pos) { return pos + 1 == buffer.block.size() ? 0 : pos + 1; }

// What the current port's device sends; other ports' bytes have no buffer to go to.
void receive(int port, std::span<const std::uint8_t> bytes) {
  if (port != current_port) return;
  for (const std::uint8_t byte : bytes) com_receive_handler(byte);
}

}  // namespace

SerialLine com_serial_line(int baud, int parity, int data_bits, int stop_bits) {
  return SerialLine{.baud = baud,
                    .data_bits = data_bits,
                    .parity = parity != 0,
                    .odd = parity == 1,
                    .stop_bits = stop_bits > 1 ? 2 : 1};
}

int com_open(int port) {
  if (!has_row(port)) return -1;
  buffer.block.assign(rx_buffer_size, 0);
  // The buffer is emptied before the device is tried, but current_port changes only once the open
  // has succeeded.
  buffer.read_pos = buffer.write_pos = 0;
  if (serial_device_open(port) != SerialOpen::opened) return -1;
  current_port = port;
  serial_device_set_receiver(receive);
  return 0;
}

bool com_is_open(int port) { return has_row(port) && serial_device_is_open(port); }

void com_close(int port) {
  // The device goes first, so no byte of it arrives for a released block.
  serial_device_close(port);
  // An empty block is the sign of a closed port that com_receive_handler and com_read_byte test
  // for.
  buffer = ReceiveBuffer{};
  buffer.block.shrink_to_fit();
}

int com_set_line(int port, int baud, int parity, int data_bits, int stop_bits) {
  if (!has_row(port)) return -2;
  if (!serial_device_present(port)) return -1;
  if (parity > 2 || data_bits > 8 || data_bits < 5 || stop_bits > 2) return -2;
  if (!serial_device_has_speed(baud)) return -2;
  return serial_device_set_line(port, com_serial_line(baud, parity, data_bits, stop_bits)) ? 0 : -1;
}

void com_write_char(std::uint8_t byte) { serial_device_write(current_port, byte); }

// A run of '~' is one sleep of 18 ticks a pause: it ends on the tick the seconds one after
// another would end on, without waking between them.
void com_write_string(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '~') {
      // At most an hour at once, so the ticks fit the 16-bit count.
      const std::size_t run = std::min({text.find_first_not_of('~', at), text.size(), at + kLongestPauseRun}) - at;
      delay_ticks(static_cast<int>(run) * kTicksPerSecond);
      at += run - 1;
    } else {
      com_write_char(text[at] == '|' ? 13 : static_cast<std::uint8_t>(text[at]));
    }
  }
}

void delay_second() { delay_ticks(kTicksPerSecond); }

// Asleep until the tick count has moved on by `ticks`, whole when the 16-bit count wraps.
void delay_ticks(int ticks) { clock_sleep_ticks(ticks); }

void com_receive_handler(std::uint8_t byte) {
  if (buffer.block.empty()) return;
  buffer.block[buffer.write_pos] = byte;
  buffer.write_pos = next(buffer.write_pos);
  // Equal positions mean empty, so a write that catches up with the reader pushes it on by one.
  // With read 0 and write 4095, the store leaves write 0 and read 1, and 4095 bytes remain.
  if (buffer.write_pos == buffer.read_pos) buffer.read_pos = next(buffer.read_pos);
}

std::int16_t com_read_byte() {
  if (buffer.block.empty()) return 0;
  // Bytes from 0x80 up come out negative: 0xE9 gives -23. The positions are not compared here, so
  // com_rx_waiting has to be asked first.
  const auto byte = static_cast<std::int8_t>(buffer.block[buffer.read_pos]);
  buffer.read_pos = next(buffer.read_pos);
  return byte;
}

void com_flush() { buffer.read_pos = buffer.write_pos = 0; }

// A yes or no, not a count of the bytes waiting.
int com_rx_waiting() { return buffer.write_pos != buffer.read_pos ? 1 : 0; }

// Carrier is reported as the bit it has in the UART's modem status register.
int com_carrier(int port) { return serial_device_carrier(port) != 0 ? kCarrierDetect : 0; }

std::uint16_t com_msr_address() {
  return static_cast<std::uint16_t>(com_ports[static_cast<std::size_t>(current_port)].base + kModemStatusOffset);
}

// A device without modem lines (a pseudo-terminal) has no DTR to drop, and no second is spent.
void com_drop_dtr() {
  if (!serial_device_set_dtr(current_port, false)) return;
  delay_second();
  serial_device_set_dtr(current_port, true);
}

int com_current_port() { return current_port; }
const ReceiveBuffer& com_receive_buffer() { return buffer; }
