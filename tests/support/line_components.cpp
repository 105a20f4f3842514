/*
 * Runs the outside programs that line tests talk to: baresip, SIPp, and ModemManager on a message
 * bus of its own. Each constructor looks its programs up, writes their configuration, starts them
 * through TestProcess and polls until they can be reached. A step that fails leaves its reason in
 * unavailable_ instead of throwing. Afterwards the tests follow the programs through their log
 * files or, for ModemManager, through dbus-send, whose text output is searched for the word
 * "Error".
 */
#include "tests/support/line_components.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Port 0 asks the kernel to pick a free port when the address is bound.
sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A completed connect proves that somebody listens; the connection is closed at once, so the
// server sees a short visit without data.
bool accepts_connections(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = loopback(port);
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// Stops at the first true result, which the waitpid conditions rely on, as a child can be reaped
// only once. The check after the loop catches a condition that came true during the last sleep.
template <typename Condition>
bool wait_until(Condition condition, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return condition();
}

}  // namespace

// TCP and UDP ports are separate, so the kind must match the later use. The port is released
// before returning and nothing reserves it, so the caller should bind it soon. 0 means that none
// was found.
int free_local_port(bool udp) {
  const int fd = ::socket(AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopback(0);
  socklen_t size = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

// Tries to bind the port itself, so any bind failure counts as taken.
bool udp_port_taken(int port) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = loopback(port);
  const bool taken = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0;
  ::close(fd);
  return taken;
}

// Gives a full path, which execv needs because it does not search PATH. Empty when no folder holds
// an executable of that name.
std::string installed_program(const std::string& name) {
  for (const char* folder : {"/usr/bin", "/usr/sbin", "/bin", "/sbin", "/usr/local/bin"}) {
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    if (::access(path.c_str(), X_OK) == 0) return path.string();
  }
  return {};
}

TestProcess::TestProcess(const std::vector<std::string>& argv, const std::filesystem::path& log,
                         const std::vector<std::pair<std::string, std::string>>& env) {
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  // The parent returns here, also when fork failed and pid_ is -1. The child never leaves this
  // constructor: it becomes the program or ends with _exit, which skips the exit handlers
  // inherited from the test.
  if (pid_ != 0) return;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test that dies takes it along
  // The parent may have died before the death signal was set up, and then no signal would come; a
  // changed parent id shows that.
  if (::getppid() != parent) ::_exit(127);
  ::setpgid(0, 0);
  // Appends, so earlier output in the same log survives.
  std::FILE* out = std::fopen(log.c_str(), "a");
  if (out != nullptr) {
    ::dup2(::fileno(out), STDOUT_FILENO);
    ::dup2(::fileno(out), STDERR_FILENO);
  }
  std::FILE* nothing = std::fopen("/dev/null", "r");
  if (nothing != nullptr) ::dup2(::fileno(nothing), STDIN_FILENO);
  for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> args;
  // execv takes non-const pointers but does not write through them; argv outlives the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  ::_exit(127);
}

TestProcess::~TestProcess() {
  // A stored exit code means the child was already reaped, and its process id may belong to
  // another process by now, so no signal is sent.
  if (pid_ <= 0 || exit_code_ >= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  // Three seconds to end on SIGTERM, then SIGKILL. Either way the child is reaped and leaves no
  // zombie.
  if (wait_until([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, 3s)) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, &status, 0);
}

int TestProcess::wait_exit(std::chrono::milliseconds deadline) {
  if (pid_ <= 0) return -1;
  if (exit_code_ >= 0) return exit_code_;
  int status = 0;
  if (!wait_until([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, deadline)) return -1;
  // An exit with 2 gives 2, and death by SIGKILL (9) gives 137. The result is never negative, so
  // it also marks the child as reaped; -1 is left for one still running or never started.
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exit_code_;
}

Baresip::Baresip(int peer_port, int control_port) {
  const std::string program = installed_program("baresip");
  if (program.empty()) {
    unavailable_ = "baresip is not installed (scripts/deps.sh test installs baresip-core)";
    return;
  }
  control_port_ = control_port != 0 ? control_port : free_local_port(false);
  sip_port_ = free_local_port(true);
  const std::string modules = "/usr/lib/baresip/modules";
  // The aubridge player and source share the device name "line", which feeds the audio baresip
  // receives back as what it sends, without a sound card.
  write_file(folder_ / "config",
             "poll_method poll\n"
             "sip_listen 127.0.0.1:" +
                 std::to_string(sip_port_) +
                 "\n"
                 "net_interface 127.0.0.1\n"
                 "audio_player aubridge,line\naudio_source aubridge,line\naudio_alert aubridge,line\n"
                 "module_path " +
                 modules +
                 "\n"
                 "module g711.so\nmodule aubridge.so\n"
                 "module_app account.so\nmodule_app menu.so\nmodule_app ctrl_tcp.so\n"
                 "ctrl_tcp_listen 127.0.0.1:" +
                 std::to_string(control_port_) + "\n");
  // With regint=0 baresip does not register anywhere; the account only points at the peer's port.
  write_file(folder_ / "accounts", "<sip:me@127.0.0.1:" + std::to_string(peer_port) + ">;regint=0\n");
  process_ = std::make_unique<TestProcess>(std::vector<std::string>{program, "-f", folder_.path().string()},
                                           folder_ / "baresip.log");
  // The control socket is the sign that the modules are loaded and commands can be taken.
  if (!wait_until([&] { return accepts_connections(control_port_); }, 10s))
    unavailable_ = "baresip's control socket did not open:\n" + log();
}

std::string Baresip::log() const { return read_file(folder_ / "baresip.log"); }

Sipp::Sipp(const std::string& scenario, int port, int calls, const std::string& remote,
           const std::vector<std::pair<std::string, std::string>>& keys) {
  const std::string program = installed_program("sipp");
  if (program.empty()) {
    unavailable_ = "SIPp is not installed (scripts/deps.sh test installs sip-tester)";
    return;
  }
  write_file(folder_ / "scenario.xml", scenario);
  std::vector<std::string> argv = {program};
  // Without a remote no target is passed, which suits a scenario that waits for calls.
  if (!remote.empty()) argv.push_back(remote);
  // SIPp ends after the given number of calls, or with an error after 60 seconds. The message
  // trace goes to the file that messages() and wait_for() read.
  for (const std::string& a :
       {std::string("-sf"), (folder_ / "scenario.xml").string(), std::string("-i"), std::string("127.0.0.1"),
        std::string("-p"), std::to_string(port), std::string("-m"), std::to_string(calls), std::string("-nostdin"),
        std::string("-trace_msg"), std::string("-message_file"), (folder_ / "messages.log").string(),
        std::string("-timeout"), std::string("60s"), std::string("-timeout_error")})
    argv.push_back(a);
  // Each pair becomes -key name value, which SIPp puts in place of [name] in the scenario.
  for (const auto& [key, value] : keys) {
    argv.push_back("-key");
    argv.push_back(key);
    argv.push_back(value);
  }
  process_ = std::make_unique<TestProcess>(argv, folder_ / "sipp.out");
  // The port must be free beforehand, otherwise this check succeeds before SIPp has bound it.
  if (!wait_until([&] { return udp_port_taken(port); }, 10s))
    unavailable_ = "SIPp did not start:\n" + read_file(folder_ / "sipp.out");
}

std::string Sipp::messages() const { return read_file(folder_ / "messages.log"); }

bool Sipp::wait_for(const std::string& text, std::chrono::milliseconds deadline) const {
  return wait_until([&] { return messages().find(text) != std::string::npos; }, deadline);
}

ModemManagerSession::ModemManagerSession() {
  const std::string daemon = installed_program("dbus-daemon"), manager = installed_program("ModemManager");
  // dbus-send is checked here too, as every later request goes through it.
  if (daemon.empty() || manager.empty() || installed_program("dbus-send").empty()) {
    unavailable_ = "dbus-daemon or ModemManager is not installed (scripts/deps.sh test installs dbus, modemmanager)";
    return;
  }
  write_file(folder_ / "bus.conf",
             "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
             "<busconfig><type>session</type><listen>unix:path=" +
                 (folder_ / "bus").string() +
                 "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                 "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                 "<allow own=\"*\"/></policy></busconfig>\n");
  bus_ = std::make_unique<TestProcess>(
      std::vector<std::string>{daemon, "--config-file=" + (folder_ / "bus.conf").string(), "--nofork"},
      folder_ / "bus.log");
  // The socket file appears once the bus listens; ModemManager is started only then, since it
  // connects to the bus at startup.
  if (!wait_until([&] { return std::filesystem::exists(folder_ / "bus"); }, 10s)) {
    unavailable_ = "dbus-daemon did not start:\n" + read_file(folder_ / "bus.log");
    return;
  }
  // The bus address is set for this child alone. --test-session moves ModemManager to that bus,
  // and --test-enable offers the Test interface that add_modem() calls.
  manager_ = std::make_unique<TestProcess>(
      std::vector<std::string>{manager, "--test-session", "--test-enable", "--test-no-udev", "--test-no-suspend-resume",
                               "--debug"},
      folder_ / "modemmanager.log",
      std::vector<std::pair<std::string, std::string>>{{"DBUS_SESSION_BUS_ADDRESS", address()}});
  // Until ModemManager owns its name on the bus, the ping comes back as an error.
  if (!wait_until(
          [&] {
            return send("/org/freedesktop/ModemManager1 org.freedesktop.DBus.Peer.Ping").find("Error") ==
                   std::string::npos;
          },
          20s))
    unavailable_ = "ModemManager did not come on the bus:\n" + log();
}

std::string ModemManagerSession::send(const std::string& arguments) const {
  // The string passes through a shell, which splits arguments into words, so one string can carry
  // path, method and values. Error output is merged in for the callers to search.
  const std::string command = "dbus-send --bus=" + address() +
                              " --print-reply --reply-timeout=20000 --dest=org.freedesktop.ModemManager1 " + arguments +
                              " 2>&1";
  std::string output;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> chunk{};
    for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;) output.append(chunk.data(), n);
    // A failure whose text lacks the word gets it added, so callers need only one test.
    if (::pclose(pipe) != 0 && output.find("Error") == std::string::npos) output += "Error: dbus-send failed";
  }
  return output;
}

bool ModemManagerSession::add_modem(const std::string& id, const std::filesystem::path& socket) {
  const std::string reply =
      send("/org/freedesktop/ModemManager1 org.freedesktop.ModemManager1.Test.SetProfile string:" + id +
           " string:generic array:string:" + socket.string());
  if (reply.find("Error") != std::string::npos) return false;
  // The profile call does not wait for probing; the Voice interface shows up in the object tree
  // once the modem has been recognised as one that can place calls.
  return wait_until([&] { return objects().find("org.freedesktop.ModemManager1.Modem.Voice") != std::string::npos; },
                    30s);
}

bool ModemManagerSession::enable_modem() {
  // ModemManager numbers modems from 0, so this is the first one added in the session.
  const std::string modem = "/org/freedesktop/ModemManager1/Modem/0 ";
  if (send(modem + "org.freedesktop.ModemManager1.Modem.Enable boolean:true").find("Error") != std::string::npos)
    return false;
  constexpr const char* kRegistered = "int32 8";
  // Enabling can finish before the modem is registered with the network, so the State property is
  // read until it prints as the registered value.
  return wait_until(
      [&] {
        return send(modem +
                    "org.freedesktop.DBus.Properties.Get string:org.freedesktop.ModemManager1"
                    ".Modem string:State")
                   .find(kRegistered) != std::string::npos;
      },
      30s);
}

std::string ModemManagerSession::objects() const {
  return send("/org/freedesktop/ModemManager1 org.freedesktop.DBus.ObjectManager.GetManagedObjects");
}

std::string ModemManagerSession::log() const { return read_file(folder_ / "modemmanager.log"); }
