// The serial driver against a pseudo-terminal playing the modem: line settings, the receive
// buffer, the escapes of com_write_string on the virtual clock, and the devices it refuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <tuple>

#include "modem/com_port.h"
#include "platform/headless/headless.h"
#include "platform/pc/clock.h"
#include "platform/serial/serial_device.h"
#include "platform/serial/serial_lock.h"
#include "tests/support/fake_modem.h"
#include "tests/support/scratch_folder.h"
#include "tui/screen.h"

namespace {

// Runs the serial port code against a pseudo-terminal, on a headless platform whose clock is
// virtual, so that pauses can be measured without real waiting. What the com_ functions write is
// collected by modem.received(), which keeps adding to one string; what modem.answer() sends
// reaches the receive buffer once the platform polls. Some tests go below that layer, to the
// opening of the device and its refusals. The UUCP lock file tests need no modem and work on files
// in a scratch folder.
class ComPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_install();
    headless_allow_idle(true);
    ASSERT_EQ(set_video_mode(3), 25);
    // After a fatal failure here GoogleTest skips the test body but still runs TearDown.
    ASSERT_FALSE(modem.path().empty());
    serial_device_override_path(0, modem.path());
  }
  void TearDown() override {
    // The ports outlive the fixture, so one left open would carry over into the next test. Closing
    // a port that was not opened does no harm, and this runs before the modem member is destroyed.
    for (int port = 0; port < kSerialPortCount; ++port) com_close(port);
  }
  // GoogleTest makes a new fixture for each test, so received() starts out empty.
  FakeModem modem;
};

// The parity code: 0 none, 1 odd, anything else even; more than one stop bit is two.
TEST(ComLine, ArgumentsSelectTheDevicesLine) {
  struct Case {
    int baud, parity, data_bits, stop_bits;
    SerialLine line;
  };
  // The expected line names the data bits before the parity, the other way round from the
  // arguments: {1200, 3, 8, 0} becomes 1200 baud, 8 data bits, even parity and 1 stop bit.
  for (const Case& c :
       {Case{2400, 0, 8, 1, {2400, 8, false, true, 1}}, Case{19200, 2, 7, 2, {19200, 7, true, false, 2}},
        Case{300, 1, 8, 1, {300, 8, true, true, 1}}, Case{9600, 0, 5, 2, {9600, 5, false, true, 2}},
        Case{1200, 3, 8, 0, {1200, 8, true, false, 1}}}) {
    const SerialLine line = com_serial_line(c.baud, c.parity, c.data_bits, c.stop_bits);
    EXPECT_EQ(line.baud, c.line.baud) << c.baud;
    EXPECT_EQ(line.data_bits, c.line.data_bits) << c.baud;
    EXPECT_EQ(line.parity, c.line.parity) << c.baud;
    // Odd or even means nothing without parity; the value in those rows is only a filler.
    if (c.line.parity) {
      EXPECT_EQ(line.odd, c.line.odd) << c.baud;
    }
    EXPECT_EQ(line.stop_bits, c.line.stop_bits) << c.baud;
  }
}

// A pseudo-terminal keeps the speed and the stop bits (Linux forces 8 data bits, no parity).
TEST_F(ComPortTest, SetLineGivesTheDeviceItsSpeedAndStopBits) {
  ASSERT_EQ(com_open(0), 0);
  for (const auto& [baud, stop_bits, speed, stop] : {std::tuple{2400, 1, B2400, tcflag_t{0}},
                                                     {19200, 2, B19200, tcflag_t{CSTOPB}},
                                                     {300, 1, B300, tcflag_t{0}},
                                                     {1200, 1, B1200, tcflag_t{0}},
                                                     {4800, 1, B4800, tcflag_t{0}},
                                                     {9600, 1, B9600, tcflag_t{0}}}) {
    ASSERT_EQ(com_set_line(0, baud, 0, 8, stop_bits), 0) << baud;
    // Read back from the terminal itself, so this shows what reached the device and not what the
    // driver remembers.
    const termios line = modem.line();
    EXPECT_EQ(cfgetospeed(&line), speed) << baud;
    EXPECT_EQ(line.c_cflag & CSTOPB, stop) << baud;
    // With CLOCAL the terminal ignores the carrier line, so the port can be used while no call is
    // up.
    EXPECT_NE(line.c_cflag & CLOCAL, 0u);
    // ICANON would hold input back until a line end, ECHO would send the modem its own answers,
    // and ISIG would turn some bytes into signals.
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw";
    // IXON would take the flow control characters out of the data, and ICRNL would turn the
    // modem's CR into LF.
    EXPECT_EQ(line.c_iflag & (IXON | ICRNL), 0u) << "raw";
  }
}

TEST_F(ComPortTest, SetLineRejectsBadArgumentsAndLeavesTheLine) {
  ASSERT_EQ(com_set_line(0, 2400, 0, 8, 1), 0) << "no open port needed";
  // Each row spoils one argument of a valid 2400, 0, 8, 1. Parity 3 is refused here although
  // com_serial_line on its own reads it as even.
  for (const auto& [baud, parity, data, stop] : {std::array{600, 0, 8, 1},
                                                 {0, 0, 8, 1},
                                                 {2400, 3, 8, 1},
                                                 {2400, 0, 9, 1},
                                                 {2400, 0, 8, 3},
                                                 {2400, 0, 4, 1},
                                                 {115200, 0, 8, 1}})
    EXPECT_EQ(com_set_line(0, baud, parity, data, stop), -2) << baud << " " << parity << " " << data << " " << stop;
  {
    // The 2400 baud set at the top must survive all the refused calls.
    const termios line = modem.line();
    EXPECT_EQ(cfgetospeed(&line), B2400);
  }
  EXPECT_EQ(com_set_line(4, 2400, 0, 8, 1), -2) << "no such port";
  EXPECT_EQ(com_set_line(-1, 2400, 0, 8, 1), -2);
  EXPECT_EQ(com_set_line(1, 2400, 0, 8, 1), -1) << "COM2 has no device";
  // Both the device and the baud rate are wrong here, and -1 for the device wins over -2 for the
  // arguments.
  EXPECT_EQ(com_set_line(1, 600, 0, 8, 1), -1) << "no device comes before the arguments";
}

TEST_F(ComPortTest, AllFourPortsReachTheirDevices) {
  for (int port = 0; port < 4; ++port) {
    // All four ports lead to the same pseudo-terminal in turn, which is why each is closed before
    // the next opens, and why one received() shows the output of them all in order.
    serial_device_override_path(port, modem.path());
    ASSERT_EQ(com_open(port), 0) << port;
    // The write functions take no port number; they go to the port opened last.
    EXPECT_EQ(com_current_port(), port);
    com_write_string("AT");
    com_write_char(static_cast<std::uint8_t>('0' + port));
    com_close(port);
  }
  EXPECT_EQ(modem.received(), "AT0AT1AT2AT3");
  EXPECT_EQ(com_ports[2].base, 0x3E8);
  EXPECT_EQ(com_ports[3].base, 0x2E8);
}

TEST_F(ComPortTest, WriteStringSendsCarriageReturnsAndPausesASecond) {
  ASSERT_EQ(com_open(0), 0);
  com_write_string("ATZ|");
  EXPECT_EQ(modem.received(), "ATZ\r");

  std::string during_pause;
  // Runs while the program waits in the pause. com_write_string returns only after B is sent, so
  // this is the one moment to see the state in between.
  headless_then([&] { during_pause = modem.received(); });
  const std::uint64_t before = headless_now_ms();
  com_write_string("A~B");
  const std::uint64_t paused = headless_now_ms() - before;
  EXPECT_EQ(during_pause, "ATZ\rA") << "nothing is sent for the '~' and B waits for the pause";
  EXPECT_EQ(modem.received(), "ATZ\rAB");
  EXPECT_GE(paused, 950u);  // 18 ticks of 54.9 ms
  EXPECT_LT(paused, 1100u);
  // The explicit length carries the zero byte into the view; a plain literal would already end
  // before it, and the check would prove nothing.
  com_write_string(std::string_view("AT\0Z", 4));
  EXPECT_EQ(modem.received(), "ATZ\rABAT") << "the text ends at its zero byte";
}

TEST_F(ComPortTest, DelayIsWholeWhenTheTickCountWraps) {
  // The low 16 bits of the tick count wrap about once an hour: start 10 ticks before.
  constexpr double kMsPerTick = 65536.0 * 1000.0 / 1193180.0;
  // The subtraction is modulo 65536, so it gives the ticks to go from whatever the count is now:
  // from 0x0100 it is 0xFEF6, or 65270 ticks.
  const auto ticks_to_go = static_cast<std::uint16_t>(0xFFF6 - clock_bios_ticks());
  headless_advance_ms(static_cast<std::uint64_t>(ticks_to_go * kMsPerTick));
  // At most 15 ticks are left before the wrap, so a pause of 18 has to cross it. The check is not
  // for exactly 0xFFF6 because the milliseconds above were cut to a whole number.
  ASSERT_GT(clock_bios_ticks(), 0xFFF0);
  const std::uint64_t before = headless_now_ms();
  const int wake_ups = headless_wake_ups();
  delay_second();
  EXPECT_GE(headless_now_ms() - before, 950u);
  EXPECT_LE(headless_wake_ups() - wake_ups, 2);
}

// A pause is one sleep until the tick it waits for: no wake-ups on the way (a loop on the
// tick count woke every 2 ms), and it ends on that tick, not one later.
TEST_F(ComPortTest, PausesSleepUntilTheirTickWithoutWakingUp) {
  ASSERT_EQ(com_open(0), 0);
  struct Case {
    const char* name;
    void (*wait)();
    int ticks;
  };
  // The three '~' must add up to 54 ticks and still stay within the same limit on wake-ups, which
  // shows that they are joined into one sleep.
  const Case cases[] = {
      {"'~' in a modem string", [] { com_write_string("~"); }, 18},
      {"'~~~' in a modem string: one sleep", [] { com_write_string("~~~"); }, 54},
      {"delay_second", [] { delay_second(); }, 18},
      {"delay_ticks(5)", [] { delay_ticks(5); }, 5},
      {"delay_ticks(1)", [] { delay_ticks(1); }, 1},
  };
  for (const Case& c : cases) {
    const std::uint16_t start = clock_bios_ticks();
    const int wake_ups = headless_wake_ups();
    c.wait();
    const int woke = headless_wake_ups() - wake_ups;
    // The cast keeps the difference right even if the 16-bit count wraps during the wait.
    EXPECT_EQ(static_cast<std::uint16_t>(clock_bios_ticks() - start), c.ticks) << c.name;
    EXPECT_LE(woke, 2) << c.name;
  }
  EXPECT_EQ(modem.received(), "");
}

TEST_F(ComPortTest, ReceiveBufferWrapsAndDropsTheOldestWhenFull) {
  ASSERT_EQ(com_open(0), 0);
  // One byte more than the buffer holds. The pattern repeats after 251 bytes, which does not
  // divide 4096, so a byte from the wrong lap of the buffer differs: 4096 % 251 is 80, not 0.
  for (int i = 0; i < 4096; ++i) com_receive_handler(static_cast<std::uint8_t>(i % 251));
  int count = 0;
  std::string order_fault;
  // Starts at 1 because the byte 0 is the one that had to make room.
  for (int expected = 1; com_rx_waiting() != 0; ++expected, ++count) {
    const std::int16_t byte = com_read_byte();
    // Bytes from 128 up are read as negative numbers, so they are cast back before comparing. Only
    // the first fault is kept; one shift would otherwise report thousands.
    if (static_cast<std::uint8_t>(byte) != expected % 251 && order_fault.empty())
      order_fault = "byte " + std::to_string(count) + " is " + std::to_string(byte);
  }
  EXPECT_EQ(count, 4095) << "the first byte is dropped";
  EXPECT_EQ(order_fault, "");

  com_flush();
  com_receive_handler(0xC8);
  EXPECT_NE(com_rx_waiting(), 0);
  // 0xC8 is 200, and 200 - 256 = -56.
  EXPECT_EQ(com_read_byte(), static_cast<std::int16_t>(-56)) << "a signed character";
  EXPECT_EQ(com_rx_waiting(), 0);
}

TEST_F(ComPortTest, WhatTheModemSendsLandsInTheBufferWhenThePlatformPolls) {
  ASSERT_EQ(com_open(0), 0);
  // This only puts the bytes into the pseudo-terminal; the receive buffer stays empty until the
  // poll below.
  modem.answer("OK\r\n");
  clock_millis();  // any poll of the platform
  std::string got;
  while (com_rx_waiting() != 0) got += static_cast<char>(com_read_byte());
  EXPECT_EQ(got, "OK\r\n");
  clock_millis();
  EXPECT_TRUE(serial_device_is_open(0)) << "a device read to the end is not taken for gone";

  com_close(0);
  modem.answer("RING\r\n");
  clock_millis();
  EXPECT_EQ(com_rx_waiting(), 0) << "a closed port stores nothing";
  com_receive_handler('X');
  EXPECT_EQ(com_rx_waiting(), 0) << "nor does the handler into a released buffer";
  // An empty buffer reads as 0, just like a received zero byte, so callers have to ask
  // com_rx_waiting() first.
  EXPECT_EQ(com_read_byte(), 0);
}

TEST_F(ComPortTest, CloseWithoutOpenAndFailedOpenAreHarmless) {
  com_close(0);
  com_close(3);
  com_close(9);
  // This path cannot exist, since /dev/null is not a folder.
  serial_device_override_path(1, "/dev/null/no-modem");
  EXPECT_EQ(com_open(1), -1);
  EXPECT_EQ(com_current_port(), 0) << "a failed open leaves the current port";
  com_close(1);
  com_write_string("AT|");  // to COM1, which is not open: lost, nothing hangs
  EXPECT_EQ(com_open(7), -1);
  EXPECT_EQ(modem.received(), "");
}

TEST_F(ComPortTest, VanishedDeviceMakesEveryOperationFailQuietly) {
  ASSERT_EQ(com_open(0), 0);
  modem.hang_up();
  clock_millis();
  EXPECT_FALSE(serial_device_is_open(0)) << "the hang-up is noticed on the next poll";
  // Most of these calls report nothing to check; what counts is that they return although the
  // device is gone.
  com_write_string("ATH0|");
  EXPECT_EQ(com_carrier(0), 0);
  com_drop_dtr();
  com_close(0);
}

TEST_F(ComPortTest, ByteTheDeviceWillNotTakeIsDroppedAfterABoundedWait) {
  ASSERT_EQ(com_open(0), 0);
  // Stops the output of the terminal, not just of this descriptor, so the program's own writes are
  // held back too.
  ASSERT_EQ(::tcflow(modem.device_fd(), TCOOFF), 0);  // as a modem holding flow control would
  com_write_string("ATDT5550104477|");                // returns: the first byte waits, the rest go at once
  ASSERT_EQ(::tcflow(modem.device_fd(), TCOON), 0);
  com_write_string("AT|");
  EXPECT_EQ(modem.received(), "AT\r") << "the held bytes were dropped, the next ones go out";
}

TEST_F(ComPortTest, DevicesThatAreNotAModemAreNotOpened) {
  ScratchFolder folder(ScratchFolder::Current::yes);
  // The relative name works because the scratch folder is the current one. A plain file opens
  // without an error, so the refusal has to come from a check that it is a terminal.
  write_file("plain-file", "");
  serial_device_override_path(0, (folder / "plain-file").string());
  EXPECT_EQ(serial_device_open(0), SerialOpen::not_a_terminal);
  serial_device_override_path(0, (folder / "nothing").string());
  EXPECT_EQ(serial_device_open(0), SerialOpen::missing);

  serial_device_override_path(0, modem.path());
  // A flock belongs to the open file description, so a second open in this same process conflicts
  // just as another program's would. Closing it gives the lock up again, and the next open
  // succeeds.
  const int other = ::open(modem.path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(serial_device_open(0), SerialOpen::busy) << "another program holds it";
  ::close(other);
  EXPECT_EQ(serial_device_open(0), SerialOpen::opened);
  serial_device_close(0);
}

TEST_F(ComPortTest, ConsoleIsNotOpened) {
  ScratchFolder folder(ScratchFolder::Current::yes);
  // The console list names devices without the "/dev/", for example "pts/3" for /dev/pts/3.
  const std::string name = modem.path().substr(std::string("/dev/").size());
  struct Case {
    std::string list;
    SerialOpen result;
  };
  for (const Case& c : {Case{"tty0 " + name + "\n", SerialOpen::console}, Case{name, SerialOpen::console},
                        Case{"tty0 ttyS0\n", SerialOpen::opened}, Case{"", SerialOpen::opened}}) {
    write_file(folder / "active", c.list);
    serial_device_override_console_list((folder / "active").string());
    EXPECT_EQ(serial_device_open(0), c.result) << c.list;
    // Needed after the rounds that did open the device, so the next one starts from a closed port;
    // after a refusal it changes nothing.
    serial_device_close(0);
  }
  serial_device_override_console_list("");
  EXPECT_EQ(modem.received(), "") << "a console is never written to";
}

TEST_F(ComPortTest, SessionTerminalIsNotOpened) {
  // A child takes the pseudo-terminal as its controlling terminal, as a login prompt does.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    // Only a session leader without a controlling terminal gets one by opening it, hence the
    // setsid() just before. The child then sleeps to keep the session alive until it is killed.
    const int fd = ::open(modem.path().c_str(), O_RDWR);  // no O_NOCTTY: it becomes ours
    (void)!::write(ready[1], fd >= 0 ? "y" : "n", 1);
    ::pause();
    ::_exit(0);
  }
  char answer = 0;
  // Blocks until the child has tried its open, so the check below cannot run too early.
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ASSERT_EQ(answer, 'y');
  EXPECT_EQ(serial_device_open(0), SerialOpen::session_terminal);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
}

TEST(UucpLockFile, TakenReleasedAndTakenOverWhenStale) {
  ScratchFolder folder(ScratchFolder::Current::yes);
  std::string lock;
  ASSERT_EQ(uucp_lock_take(folder.path().string(), "ttyUSB0", lock), UucpLock::taken);
  EXPECT_EQ(lock, (folder / "LCK..ttyUSB0").string());
  // The process number is right-aligned in ten columns and ends with a line feed: 4321 is written
  // as six blanks, "4321" and the line feed.
  EXPECT_EQ(read_file(lock),
            std::string(10 - std::to_string(::getpid()).size(), ' ') + std::to_string(::getpid()) + "\n");
  uucp_lock_release(lock);
  EXPECT_NE(::access(lock.c_str(), F_OK), 0);

  write_file(folder / "LCK..ttyS1", "         1\n");  // init never ends
  EXPECT_EQ(uucp_lock_take(folder.path().string(), "ttyS1", lock), UucpLock::held);
  // Release looks at the owner in the file, and one that names another process stays.
  uucp_lock_release((folder / "LCK..ttyS1").string());
  EXPECT_EQ(read_file(folder / "LCK..ttyS1"), "         1\n") << "not ours to remove";

  const pid_t gone = ::fork();
  // The child ends at once and is then waited for. Until that wait its number would still belong
  // to a process, and the lock would not look stale.
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  for (const std::string& content : {std::to_string(gone) + "\n", std::string("garbage")}) {
    write_file(folder / "LCK..ttyACM0", content);
    EXPECT_EQ(uucp_lock_take(folder.path().string(), "ttyACM0", lock), UucpLock::taken) << content;
    uucp_lock_release(lock);
  }
  // Without a lock folder there is nothing to lock in, which is reported apart from a lock held by
  // someone else.
  EXPECT_EQ(uucp_lock_take((folder / "missing").string(), "ttyS0", lock), UucpLock::not_used);
}

// The old binary form is four bytes without a line feed, whatever characters they look like.
TEST(UucpLockFile, OwnerReadAsBinaryOrText) {
  struct Case {
    std::string content;
    pid_t owner;
  };
  // Binary numbers are read with the lowest byte first: "AB" and two zero bytes give 0x41 + 0x42 *
  // 256 = 0x4241. "1234" and "123\n" are both four bytes long, but the line feed makes the second
  // one text. Four 0xFF bytes would be -1, which is no process number, so the result is 0 for no
  // owner. The explicit lengths keep the zero bytes in the strings.
  const Case cases[] = {
      {std::string("  \0\0", 4), 8224},
      {std::string("AB\0\0", 4), 0x4241},
      {"1234", 0x34333231},
      {std::string("\x01\0\0\0", 4), 1},
      {std::string("\xff\xff\xff\xff", 4), 0},
      {"123\n", 123},
      {"      8224\n", 8224},
      {"garbage", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(uucp_lock_owner(c.content), c.owner) << c.content;
}

// Below /dev the rest of the path counts, with its slash turned into an underscore so that it can
// be a file name; elsewhere only the last part is used.
TEST(UucpLockFile, NamedAfterTheDevice) {
  EXPECT_EQ(uucp_lock_name("/dev/ttyUSB0"), "ttyUSB0");
  EXPECT_EQ(uucp_lock_name("/dev/pts/3"), "pts_3");
  EXPECT_EQ(uucp_lock_name("/tmp/x/fake"), "fake");
}

}  // namespace
