// How long a dial takes to reach each kind of line, from Enter on the directory screen to
// the line's own request, beside the Hayes modem in the same run: the dial command's last
// byte on a pseudo-terminal (Hayes), the INVITE at the SIP far end (baresip through its
// ctrl_tcp socket), ATD at the voice modem (ModemManager in its test mode on a private bus).
// Each line's own time is measured too: the same request made straight to baresip's socket
// or on the bus, without the dialer; what the dialer adds is the difference of the medians.
// Then the wake-ups a second while the dialer waits idle with the line open.
//
//   bench_line_dial_path [dials] [idle seconds]     (default 30 and 5)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/figures.h"
#include "bench/support/process_cpu.h"
#include "bench/support/sample.h"
#include "bench/support/telvanto_program.h"
#include "modem/lines/baresip_messages.h"
#include "modem/lines/sd_bus_library.h"
#include "tests/support/fake_modem.h"
#include "tests/support/fake_voice_modem.h"
#include "tests/support/line_components.h"
#include "tests/support/scratch_folder.h"

namespace {

using namespace std::chrono_literals;

// The only entry, so Enter on the directory screen has just one number it can dial.
const std::vector<std::string> kEntries = {"Doe, Jane            (555) 010-4477"};
// The digits of the entry above without its punctuation. The far end compares an INVITE with this,
// and the runs without the dialer call it, so the two must change together.
constexpr std::string_view kNumber = "5550104477";

double ms_between(BenchClock::time_point from, BenchClock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string entry_file() {
  std::string text;
  for (const std::string& entry : kEntries) text += entry + "\r\n";
  return text;
}

// Waits until `ready` holds, reading the program's output meanwhile; the moment it did.
template <typename Ready>
std::optional<BenchClock::time_point> wait_while_reading(PtyProgram* program, Ready ready) {
  // Gives up after 10 s with nullopt, so a request that never comes ends the measurement instead
  // of hanging it.
  const auto deadline = BenchClock::now() + 10s;
  while (BenchClock::now() < deadline) {
    // Tested before any reading or sleeping, so the time is taken as soon as the condition is
    // seen. The condition may use up its event, as invite_came does, since it is not asked again
    // once it held.
    if (ready()) return BenchClock::now();
    // Draining the pseudo-terminal keeps the program from blocking on a full buffer while it
    // dials. The runs without a dialer pass null.
    if (program != nullptr) program->read_ready(0us);
    // The pause limits the load of polling, and also the precision: a request can be seen late by
    // about this sleep plus one round of checks.
    std::this_thread::sleep_for(20us);
  }
  return std::nullopt;
}

// A SIP far end on a UDP port of 127.0.0.1: it notes when an INVITE comes and answers it
// 486 Busy Here, so every call ends at once.
class BusyFarEnd {
 public:
  BusyFarEnd() {
    // Non-blocking, because invite_came is polled and has to return at once when no packet waits.
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The port stays 0 in the address, so the kernel picks a free one and getsockname reads it
    // back. If either call fails, port_ remains 0.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
      port_ = ntohs(address.sin_port);
  }
  ~BusyFarEnd() { ::close(fd_); }
  // The object owns its socket; a copy would close the same descriptor a second time.
  BusyFarEnd(const BusyFarEnd&) = delete;
  BusyFarEnd& operator=(const BusyFarEnd&) = delete;
  int port() const { return port_; }

  // True once an INVITE for the number came (and was answered).
  bool invite_came() {
    // Takes at most one datagram a call. Anything but an INVITE for the number, such as the ACK
    // that follows the 486, is used up and reported as false, so it cannot pass for the next dial.
    std::array<char, 8192> packet{};
    sockaddr_in from{};
    socklen_t size = sizeof from;
    const ssize_t got = ::recvfrom(fd_, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&from), &size);
    if (got <= 0) return false;
    const std::string_view message(packet.data(), static_cast<std::size_t>(got));
    if (!message.starts_with("INVITE sip:" + std::string(kNumber))) return false;
    const std::string reply = busy_reply(message);
    ::sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<const sockaddr*>(&from), size);
    return true;
  }

 private:
  // SIP matches a reply to its request by these headers, so they go back unchanged and in the
  // order they came, several Via lines included. To also gains the tag a final reply needs: "To:
  // <sip:a@b>" becomes "To: <sip:a@b>;tag=busy". Names are compared in their long form and exact
  // case.
  static std::string busy_reply(std::string_view invite) {
    std::string reply = "SIP/2.0 486 Busy Here\r\n";
    while (!invite.empty()) {
      const std::size_t end = invite.find("\r\n");
      const std::string_view line = invite.substr(0, end);
      // A last line without CRLF empties the rest, which ends the loop.
      invite = end == std::string_view::npos ? std::string_view{} : invite.substr(end + 2);
      // The blank line ends the headers, so nothing in the body can be taken for one.
      if (line.empty()) break;
      for (const std::string_view header : {"Via:", "From:", "Call-ID:", "CSeq:"})
        if (line.starts_with(header)) reply += std::string(line) + "\r\n";
      if (line.starts_with("To:")) reply += std::string(line) + ";tag=busy\r\n";
    }
    return reply + "Content-Length: 0\r\n\r\n";
  }
  int fd_ = -1;
  int port_ = 0;
};

// floor holds the times of the same request made without the dialer, or null where there is no
// such run. With medians of 12.4 ms through the dialer and 9.1 ms without it, the dialer's own
// time is 3.3 ms.
void print_dials(const std::string& what, const std::vector<double>& ms, const std::vector<double>* floor) {
  print_figure(what + ", Enter to the request, median", quantile(ms, 0.5), 2, "ms", "");
  print_figure(what + ", 90th percentile", quantile(ms, 0.9), 2, "ms", "");
  if (floor == nullptr) return;
  print_figure(what + ", the line alone (no dialer), median", quantile(*floor, 0.5), 2, "ms", "");
  print_figure(what + ", the dialer's own time (difference of the medians)", quantile(ms, 0.5) - quantile(*floor, 0.5),
               2, "ms", "below 5 ms");
}

// Counts voluntary context switches, since a process that wakes and goes back to waiting makes
// one. The counter is read before and after the wait, so 10 more over 5 seconds print as 2.0 per
// s.
void print_idle(const std::string& what, PtyProgram& program, double seconds) {
  const std::optional<ProcessCpu> before = read_process_cpu(program.pid());
  program.read_for(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::duration<double>(seconds)));
  const std::optional<ProcessCpu> after = read_process_cpu(program.pid());
  // Either reading can be missing, and without both there is no difference to print.
  if (!before || !after || !before->voluntary_switches || !after->voluntary_switches) {
    print_note(what + ": the program ended while it was measured");
    return;
  }
  print_figure(what + ", idle with the line open, wake-ups",
               static_cast<double>(*after->voluntary_switches - *before->voluntary_switches) / seconds, 1, "per s",
               "0 per s");
}

// Also writes telvanto.dir into the folder, so the folder must exist already and outlive the
// program started with these options. The extra variables go after those telvanto_options set.
PtyOptions dialer_options(const ScratchFolder& folder, const std::string& port_name,
                          const std::vector<std::pair<std::string, std::string>>& env = {}) {
  write_file(folder / "telvanto.dir", entry_file());
  PtyOptions options = telvanto_options(folder.path(), {"telvanto.dir"}, {port_name});
  options.env.emplace_back("TELVANTO_REDIAL_TRIES", "1");
  for (const auto& variable : env) options.env.push_back(variable);
  return options;
}

// Enter, the moment `request_came` first holds, then a key that closes the box (and hangs up).
std::optional<std::vector<double>> dial_repeatedly(PtyProgram& program, int dials,
                                                   const std::function<void()>& before_dial,
                                                   const std::function<bool()>& request_came) {
  std::vector<double> ms;
  for (int i = 0; i < dials; ++i) {
    // Runs before the clock starts: the caller notes here how much the modem has received, so that
    // an earlier dial's request does not count for this one.
    before_dial();
    // Taken before the key is written, so the time covers the write, the dialer's work and the
    // line's.
    const auto enter = BenchClock::now();
    program.send("\r");
    const std::optional<BenchClock::time_point> came = wait_while_reading(&program, request_came);
    // One dial without a request discards the whole series, so no median is printed from part of
    // the dials.
    if (!came) return std::nullopt;
    ms.push_back(ms_between(enter, *came));
    // Lets the box finish drawing before the key that closes it; the wait after that key lets the
    // screen settle, so the next Enter starts from a quiet program.
    program.read_until_quiet(30ms, 1000ms);
    program.send("x");
    program.read_until_quiet(50ms, 2000ms);
  }
  return ms;
}

void bench_hayes(int dials) {
  ScratchFolder folder;
  // Declared before the program, so it is destroyed after it and the port stays there as long as
  // the dialer runs.
  FakeModem modem;
  if (!copy_sample_config(folder.path())) return;
  PtyProgram program(dialer_options(folder, modem.path()));
  if (!wait_for_first_frame(program)) return;
  program.read_until_quiet(100ms, 2000ms);
  std::size_t before = 0;
  const std::optional<std::vector<double>> ms = dial_repeatedly(
      program, dials, [&] { before = modem.received().size(); },
      [&] {
        // Looks only at what came since this dial began. The carriage return must follow the ATD,
        // because the command can arrive in pieces and the modem acts on it only at its end.
        const std::string_view got = std::string_view(modem.received()).substr(before);
        const std::size_t at = got.find("ATD");
        return at != std::string_view::npos && got.find('\r', at) != std::string_view::npos;
      });
  if (ms) print_dials("Hayes modem", *ms, nullptr);
  else print_note("Hayes modem: a dial did not reach the modem");
}

// The same dial, sent straight to baresip's control socket.
std::optional<std::vector<double>> baresip_alone(int control_port, BusyFarEnd& far, int dials) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(control_port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return std::nullopt;
  std::vector<double> ms;
  // ctrl_tcp frames each message as a netstring, its length, a colon, the bytes and a comma, as in
  // "5:hello,". The text is the same for each dial, so it is built once, outside the timing.
  const std::string dial = netstring_of(baresip_command("dial", kNumber));
  for (int i = 0; i < dials; ++i) {
    const auto start = BenchClock::now();
    // MSG_NOSIGNAL turns a connection closed by baresip into a failed send; otherwise SIGPIPE
    // would end the benchmark.
    if (::send(fd, dial.data(), dial.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(dial.size())) break;
    const std::optional<BenchClock::time_point> came = wait_while_reading(nullptr, [&] { return far.invite_came(); });
    if (!came) break;
    ms.push_back(ms_between(start, *came));
    std::this_thread::sleep_for(50ms);  // the call's end and its events
    // Empties the socket of baresip's answers and events so they do not pile up over the dials.
    // MSG_DONTWAIT ends the loop once nothing is left.
    std::array<char, 65536> drained{};
    while (::recv(fd, drained.data(), drained.size(), MSG_DONTWAIT) > 0) {}
  }
  ::close(fd);
  // The loop breaks off at the first failure, so a short series means a dial was lost and is not
  // used.
  if (ms.size() != static_cast<std::size_t>(dials)) return std::nullopt;
  return ms;
}

void bench_baresip(int dials, double idle_seconds) {
  // Comes before the phone, which needs its port, and so is also destroyed after it.
  BusyFarEnd far;
  Baresip phone(far.port());
  if (!phone.unavailable().empty()) {
    print_note("baresip: " + phone.unavailable());
    return;
  }
  // First on its own: ctrl_tcp serves one connection at a time.
  const std::optional<std::vector<double>> alone = baresip_alone(phone.control_port(), far, dials);
  ScratchFolder folder;
  if (!copy_sample_config(folder.path())) return;
  PtyProgram program(dialer_options(folder, "baresip:127.0.0.1:" + std::to_string(phone.control_port())));
  if (!wait_for_first_frame(program)) return;
  program.read_until_quiet(100ms, 2000ms);
  // Nothing to note before a dial here: invite_came takes each packet off the socket, so there is
  // no old text to skip.
  const std::optional<std::vector<double>> ms = dial_repeatedly(
      program, dials, [] {}, [&] { return far.invite_came(); });
  // Both series are needed, as the dialer's own time is the difference between them.
  if (!ms || !alone) {
    print_note("baresip: an INVITE did not come");
    return;
  }
  print_dials("baresip", *ms, &*alone);
  print_idle("baresip", program, idle_seconds);
}

// The same call made on the bus without the dialer: CreateCall, Start, then hung up.
std::optional<std::vector<double>> modemmanager_alone(const ModemManagerSession& session, FakeVoiceModem& modem,
                                                      int dials) {
  // Null means the sd-bus library cannot be used, which the caller reports like a dial that
  // failed.
  const SdBusLibrary* b = sd_bus_library();
  if (b == nullptr) return std::nullopt;
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", session.address().c_str(), 1);
  // Opening the system bus follows DBUS_SYSTEM_BUS_ADDRESS, so it has to be set before open_system
  // for the calls to reach the session's private bus. It stays set in this process afterwards.
  sd_bus* bus = nullptr;
  if (b->open_system(&bus) < 0) return std::nullopt;
  constexpr const char* kService = "org.freedesktop.ModemManager1";
  std::vector<double> ms;
  for (int i = 0; i < dials; ++i) {
    const std::size_t before = modem.commands().size();
    const auto start = BenchClock::now();
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    const char* path = nullptr;
    // "a{sv}" is a dictionary from names to variants; the arguments after it are its size, 1, then
    // the key "number", the variant's type "s" and the value. The reply carries the new call's
    // object path.
    if (b->call_method(bus, kService, "/org/freedesktop/ModemManager1/Modem/0",
                       "org.freedesktop.ModemManager1.Modem.Voice", "CreateCall", &error, &reply, "a{sv}", 1, "number",
                       "s", std::string(kNumber).c_str()) < 0 ||
        b->message_read(reply, "o", &path) < 0) {
      b->error_free(&error);
      break;
    }
    // message_read leaves path pointing into the reply, so it is copied before the reply is
    // released.
    const std::string call = path;
    b->message_unref(reply);
    // Sent without waiting for the answer: a blocking call would return only when Start is
    // answered, and the ATD has to be looked for meanwhile.
    b->call_method_async(bus, nullptr, kService, call.c_str(), "org.freedesktop.ModemManager1.Call", "Start", nullptr,
                         nullptr, "");
    const std::optional<BenchClock::time_point> came = wait_while_reading(nullptr, [&] {
      // Without an event loop, the bus moves only when process is called. Repeating it until it
      // reports no more work sends what is queued and takes in what has arrived.
      while (b->process(bus, nullptr) > 0) {}
      return modem.commands().find("ATD", before) != std::string::npos;
    });
    if (!came) break;
    ms.push_back(ms_between(start, *came));
    // The reply was released above, so the pointer is cleared before it is used again; a call that
    // fails then leaves null, which sd-bus accepts in unref.
    reply = nullptr;
    // Outside the timing: the call is hung up first and then deleted, so the next round does not
    // start beside an old call.
    b->call_method(bus, kService, call.c_str(), "org.freedesktop.ModemManager1.Call", "Hangup", &error, &reply, "");
    b->message_unref(reply);
    reply = nullptr;
    b->call_method(bus, kService, "/org/freedesktop/ModemManager1/Modem/0", "org.freedesktop.ModemManager1.Modem.Voice",
                   "DeleteCall", &error, &reply, "o", call.c_str());
    b->message_unref(reply);
    b->error_free(&error);
  }
  b->flush_close_unref(bus);
  if (ms.size() != static_cast<std::size_t>(dials)) return std::nullopt;
  return ms;
}

void bench_modemmanager(int dials, double idle_seconds) {
  ModemManagerSession session;
  // The folder holds the modem's port, so it is declared first and removed last.
  ScratchFolder sockets;
  FakeVoiceModem modem(sockets / "at-port");
  // Each step needs the one before it, and the first failure skips the rest: a session that runs,
  // then the modem added to it, then enabled.
  if (!session.unavailable().empty() || !session.add_modem("bench", modem.path()) || !session.enable_modem()) {
    print_note("ModemManager: " +
               (session.unavailable().empty() ? "the voice modem did not come up" : session.unavailable()));
    return;
  }
  // Run to its end before the dialer starts, so the two never compete for the one modem.
  const std::optional<std::vector<double>> alone = modemmanager_alone(session, modem, dials);
  ScratchFolder folder;
  if (!copy_sample_config(folder.path())) return;
  // The dialer gets the private bus address through its own options, as it must reach the same
  // ModemManager as the run above.
  PtyProgram program(dialer_options(folder, "modemmanager", {{"DBUS_SYSTEM_BUS_ADDRESS", session.address()}}));
  if (!wait_for_first_frame(program)) return;
  program.read_until_quiet(100ms, 2000ms);
  std::size_t before = 0;
  const std::optional<std::vector<double>> ms = dial_repeatedly(
      program, dials, [&] { before = modem.commands().size(); },
      [&] { return modem.commands().find("ATD", before) != std::string::npos; });
  if (!ms || !alone) {
    print_note("ModemManager: an ATD did not come");
    return;
  }
  print_dials("ModemManager", *ms, &*alone);
  print_idle("ModemManager", program, idle_seconds);
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number counts as 0 and, like a negative value, gives the default. The
  // seconds may be a fraction, so "2.5" works there.
  const int dials = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 30;
  const double idle_seconds = argc > 2 && std::atof(argv[2]) > 0 ? std::atof(argv[2]) : 5.0;
  // One line after another, not side by side: each function ends its programs before it returns,
  // so no line's idle figure or dial times include another's work.
  bench_hayes(dials);
  bench_baresip(dials, idle_seconds);
  bench_modemmanager(dials, idle_seconds);
  std::array<char, 96> note{};
  std::snprintf(note.data(), note.size(), "%d dials on each line; idle measured for %.1f s", dials, idle_seconds);
  print_note(note.data());
  return 0;
}
