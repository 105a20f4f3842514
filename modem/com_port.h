#pragma once
// The serial port driver: COM1 to COM4 on the host's serial devices. One port is current
// (the last one opened); bytes go out through it, and what its device sends lands in the
// receive buffer whenever the platform polls, as the UART's receive interrupt would store it.
// Results: 0 success, -1 no device (or no memory), -2 bad argument.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct ComPortEntry {
  std::uint16_t base;      // UART base I/O address
  std::uint16_t pic_mask;  // ANDed into the interrupt controller's mask to enable the line
  std::uint16_t vector;    // interrupt vector of that line
};

// COM1 to COM4 at their standard addresses: COM3 shares IRQ 4 with COM1, COM4 IRQ 3 with COM2.
inline constexpr std::array<ComPortEntry, 4> com_ports = {{
    {0x03F8, 0x00EF, 0x0C},
    {0x02F8, 0x00F7, 0x0B},
    {0x03E8, 0x00EF, 0x0C},
    {0x02E8, 0x00F7, 0x0B},
}};

inline constexpr std::size_t rx_buffer_size = 4096;

// The circular buffer of received bytes: read_pos == write_pos is empty, so it holds at
// most rx_buffer_size - 1 bytes. Positions are offsets into the block.
struct ReceiveBuffer {
  std::vector<std::uint8_t> block;  // empty while no port is open
  std::size_t read_pos = 0;
  std::size_t write_pos = 0;
};

// The host device's line for a rate in baud, a parity code (0 none, 1 odd, other even), data
// bits and stop bits (more than 1: 2).
struct SerialLine;
SerialLine com_serial_line(int baud, int parity, int data_bits, int stop_bits);

int com_open(int port);
// The port's device is open (a failed open, an unplug or a close leave it closed).
bool com_is_open(int port);
void com_close(int port);
int com_set_line(int port, int baud, int parity, int data_bits, int stop_bits);
void com_write_char(std::uint8_t byte);
// '|' sends a carriage return, '~' waits one second (a run of them in one sleep); the text ends
// at its first zero byte.
void com_write_string(std::string_view text);
void delay_second();
void delay_ticks(int ticks);

// Stores one received byte; a full buffer drops its oldest byte. Nothing is stored while
// no buffer is allocated.
void com_receive_handler(std::uint8_t byte);
// The oldest byte as a signed character widened to 16 bits (0 when no buffer is allocated).
std::int16_t com_read_byte();
void com_flush();
int com_rx_waiting();
int com_carrier(int port);
std::uint16_t com_msr_address();
void com_drop_dtr();

// The driver's state, for tests.
int com_current_port();
const ReceiveBuffer& com_receive_buffer();
