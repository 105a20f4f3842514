// What a COM port names: the names a port can hold, the ports file's lines, the environment
// before the file, and a serial device named in the file being the modem that opens.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "modem/com_port.h"
#include "modem/lines/line.h"
#include "modem/lines/line_number.h"
#include "modem/lines/line_ports.h"
#include "platform/serial/serial_device.h"
#include "tests/support/fake_modem.h"
#include "tests/support/scratch_folder.h"

namespace {

TEST(LinePorts, WhatANameSays) {
  struct Case {
    const char* text;
    LineType type;
    const char* target;
  };
  const Case cases[] = {
      {"/dev/ttyUSB0", LineType::serial, "/dev/ttyUSB0"},
      {"modemmanager", LineType::modemmanager, ""},
      {"ModemManager:2", LineType::modemmanager, "2"},
      {"modemmanager:356938035643809", LineType::modemmanager, "356938035643809"},
      {"baresip", LineType::baresip, ""},
      {"baresip:127.0.0.1:5555", LineType::baresip, "127.0.0.1:5555"},
      {" desktop ", LineType::desktop, ""},
      {"desktops", LineType::serial, "desktops"},  // a device of that name, not the desktop
      {"baresip2", LineType::serial, "baresip2"},
  };
  for (const Case& c : cases) {
    const PortName name = read_port_name(c.text);
    EXPECT_EQ(name.type, c.type) << c.text;
    EXPECT_EQ(name.target, c.target) << c.text;
  }
}

TEST(LinePorts, ThePortsFileLines) {
  const std::string text =
      "# COM1 = /dev/ttyS9 is a comment\n"
      "\n"
      "COM2 = modemmanager:1\r\n"
      "  com3=baresip:127.0.0.1:4445  \n"
      "COM4 = /dev/ttyACM0\n"
      "COM4 = desktop\n"
      "COM5 = desktop\n"
      "COM1 /dev/ttyS1\n";
  EXPECT_EQ(ports_file_entry(text, 0), std::nullopt) << "a comment and a line without '=' name nothing";
  EXPECT_EQ(ports_file_entry(text, 1), "modemmanager:1");
  EXPECT_EQ(ports_file_entry(text, 2), "baresip:127.0.0.1:4445");
  EXPECT_EQ(ports_file_entry(text, 3), "desktop") << "the last line for a port holds";
  EXPECT_EQ(ports_file_entry("COM1 =\n", 0), "");
}

// The number a line other than a Hayes modem calls: the prefix's digits without its blanks
// and pauses, the number up to its pause, the extension after it.
TEST(LinePorts, TheNumberALineCalls) {
  EXPECT_EQ(number_to_call("9,  ", "5550104477"), "95550104477");
  EXPECT_EQ(number_to_call("                    ", "6175550100,,12"), "6175550100");
  EXPECT_EQ(extension_after_pause("6175550100,,12"), "12");
  EXPECT_EQ(extension_after_pause("6175550100"), "");
  EXPECT_EQ(number_to_call("*31#", "+4930123456"), "*31#+4930123456");
}

class PortsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
    ::unsetenv("TELVANTO_COM1");
    ::unsetenv("TELVANTO_COM2");
    std::filesystem::create_directories(folder / "telvanto");
  }
  void TearDown() override {
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("TELVANTO_COM1");
    ::unsetenv("TELVANTO_COM2");
    line_close();
    serial_device_name_path(0, "");
  }
  void write_ports(const std::string& text) { ASSERT_TRUE(write_file(folder / "telvanto" / "ports", text)); }
  ScratchFolder folder;
};

TEST_F(PortsFileTest, TheEnvironmentWinsOverTheFile) {
  write_ports("COM1 = desktop\nCOM2 = baresip:127.0.0.1:4445\n");
  EXPECT_EQ(configured_port_name(0), "desktop");
  EXPECT_EQ(port_name(1).type, LineType::baresip);
  ::setenv("TELVANTO_COM1", "/dev/ttyUSB3", 1);
  EXPECT_EQ(port_name(0).text, "/dev/ttyUSB3");
  EXPECT_EQ(port_name(0).type, LineType::serial);
  write_ports("COM2 = modemmanager\n");
  EXPECT_EQ(port_name(1).type, LineType::modemmanager) << "the file is read anew";
  EXPECT_EQ(configured_port_name(2), "") << "a port neither names";
  EXPECT_EQ(port_name(2).text, serial_device_path(2));
}

// A device that only the ports file names is the one the modem start opens and writes to.
TEST_F(PortsFileTest, ASerialDeviceTheFileNamesGetsTheInitString) {
  FakeModem modem;
  write_ports("COM1 = " + modem.path() + "\n");
  const ModemSettings settings{0, 2400, "ATDT", "", "ATZ"};
  ASSERT_TRUE(line_open(settings));
  EXPECT_TRUE(line_is_open(0));
  EXPECT_TRUE(modem.wait_for("ATZ\r"));
  EXPECT_EQ(serial_device_path(0), modem.path());
}

}  // namespace
