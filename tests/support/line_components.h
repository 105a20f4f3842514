#pragma once
// The real programs behind the dialer's lines, each started by the test in a folder of its
// own and stopped with it: a baresip softphone with its control socket, SIPp playing a SIP
// scenario, a private D-Bus with ModemManager in its test mode. Everything listens on
// 127.0.0.1 or on sockets in the folder.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

// A port on 127.0.0.1 that nothing listens on just now (`udp` or TCP).
int free_local_port(bool udp);
// Some program has bound the UDP port on 127.0.0.1.
bool udp_port_taken(int port);

// A program run by the test: its output goes to `log`; stopped (SIGTERM, then SIGKILL) at the end.
class TestProcess {
 public:
  TestProcess() = default;
  TestProcess(const std::vector<std::string>& argv, const std::filesystem::path& log,
              const std::vector<std::pair<std::string, std::string>>& env = {});
  ~TestProcess();
  TestProcess(const TestProcess&) = delete;
  TestProcess& operator=(const TestProcess&) = delete;
  bool started() const { return pid_ > 0; }
  // Waits for the program to end by itself: its exit code, or -1 when the deadline passed.
  int wait_exit(std::chrono::milliseconds deadline);

 private:
  pid_t pid_ = -1;
  int exit_code_ = -1;
};

// The path of an installed program, empty when it is not installed.
std::string installed_program(const std::string& name);

// baresip with ctrl_tcp, menu and aubridge (no sound card), its SIP on 127.0.0.1 and one
// account whose calls go to the SIP peer at `peer_port` on 127.0.0.1; its control socket on
// `control_port` (0: a free one).
class Baresip {
 public:
  explicit Baresip(int peer_port, int control_port = 0);
  // Empty when it runs and its control socket answers; otherwise why not.
  const std::string& unavailable() const { return unavailable_; }
  int control_port() const { return control_port_; }
  int sip_port() const { return sip_port_; }
  std::string log() const;

 private:
  ScratchFolder folder_;
  int control_port_ = 0;
  int sip_port_ = 0;
  std::string unavailable_;
  std::unique_ptr<TestProcess> process_;
};

// SIPp playing `scenario` (its XML) on 127.0.0.1:`port` for `calls` calls; with `remote`, it
// places them to that address. What it sent and received goes to its message log.
class Sipp {
 public:
  Sipp(const std::string& scenario, int port, int calls, const std::string& remote = {},
       const std::vector<std::pair<std::string, std::string>>& keys = {});
  const std::string& unavailable() const { return unavailable_; }
  std::string messages() const;
  // Waits until its message log holds `text`.
  bool wait_for(const std::string& text, std::chrono::milliseconds deadline = std::chrono::seconds(10)) const;
  // Its exit code once every call is played (0: each one went as the scenario says).
  int wait_done(std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
    return process_ ? process_->wait_exit(deadline) : -1;
  }

 private:
  ScratchFolder folder_;
  std::string unavailable_;
  std::unique_ptr<TestProcess> process_;
};

// A private message bus (a session bus in the folder, which the dialer is told is the system
// bus) with ModemManager in its test mode on it, and a virtual modem of ModemManager's
// generic plugin on the AT port `socket`.
class ModemManagerSession {
 public:
  ModemManagerSession();
  const std::string& unavailable() const { return unavailable_; }
  // What DBUS_SYSTEM_BUS_ADDRESS holds for a client of it.
  std::string address() const { return "unix:path=" + (folder_ / "bus").string(); }
  // Test.SetProfile(id, "generic", [socket]), then waits until the modem is there with voice.
  bool add_modem(const std::string& id, const std::filesystem::path& socket);
  // Enables modem 0 and waits until it is registered on the (fake) network, where calls
  // other than emergency ones are let through.
  bool enable_modem();
  // The objects ModemManager holds, as dbus-send prints them.
  std::string objects() const;
  std::string log() const;

 private:
  std::string send(const std::string& arguments) const;

  ScratchFolder folder_;
  std::string unavailable_;
  std::unique_ptr<TestProcess> bus_;
  std::unique_ptr<TestProcess> manager_;
};
