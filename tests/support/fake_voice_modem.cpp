/*
 * Speaks the modem's half of an AT dialogue from one thread, which polls the listener, a wake pipe
 * and the current connection. Test calls change the call state under the mutex; those with
 * something to send queue it in pending_ and write to the pipe, so only the thread touches the
 * connection. Received bytes gather in line_ up to a carriage return; reply_to() then works out
 * the reply from the call state or a fixed table, and the command is logged before the reply goes
 * out.
 */
#include "tests/support/fake_voice_modem.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <utility>

namespace {

// Matched by prefix, first hit wins. The question mark is part of a prefix, so AT+CREG? gets its
// line while AT+CREG=2 gets a plain OK.
struct Answer {
  std::string_view command;  // a prefix of the command, in capitals
  std::string_view lines;    // before the final OK
};
// What a plain GSM modem with voice says to ModemManager's probing and enabling; anything
// else is answered OK.
constexpr std::array<Answer, 12> kAnswers = {{
    {"AT+GCAP", "+GCAP: +CGSM"},
    {"AT+CGMI", "Telvanto Test"},
    {"AT+CGMM", "Voice Modem 1"},
    {"AT+CGMR", "1.0"},
    {"AT+CGSN", "356938035643809"},
    {"ATI", "Voice Modem 1"},
    {"AT+CPIN?", "+CPIN: READY"},
    {"AT+CFUN?", "+CFUN: 1"},
    {"AT+CREG?", "+CREG: 2,1"},
    {"AT+CGREG?", "+CGREG: 2,1"},
    {"AT+COPS?", "+COPS: 0,0,\"Test Net\",0"},
    {"AT+CSQ", "+CSQ: 20,99"},
}};

std::string in_capitals(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

FakeVoiceModem::FakeVoiceModem(std::filesystem::path socket_path) : path_(std::move(socket_path)) {
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
  if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 4) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
    ::close(listener_);
    // Marks the failure for listening(); no thread is started, so the destructor has none to join.
    listener_ = -1;
    return;
  }
  thread_ = std::thread([this] { run(); });
}

FakeVoiceModem::~FakeVoiceModem() {
  if (thread_.joinable()) {
    {
      std::lock_guard lock(mutex_);
      // The flag is set before the wake byte, because the thread sleeps in poll without a timeout
      // and looks at the flag only after waking. The descriptors are closed after the join, since
      // the thread still uses them until then.
      stopping_ = true;
    }
    (void)::write(wake_[1], "x", 1);
    thread_.join();
  }
  for (const int fd : {listener_, connection_, wake_[0], wake_[1]})
    if (fd >= 0) ::close(fd);
}

std::string FakeVoiceModem::commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}

bool FakeVoiceModem::wait_for(std::string_view command, std::chrono::milliseconds deadline) const {
  const auto end = std::chrono::steady_clock::now() + deadline;
  do {
    if (commands().find(command) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

void FakeVoiceModem::set_dial_result(std::string result) {
  std::lock_guard lock(mutex_);
  dial_result_ = std::move(result);
}

void FakeVoiceModem::answer_placed_call() {
  std::lock_guard lock(mutex_);
  // Without a placed call the state stays -1, so answering cannot create one.
  if (placed_stat_ >= 0) placed_stat_ = 0;
}

void FakeVoiceModem::end_placed_call() {
  {
    std::lock_guard lock(mutex_);
    placed_stat_ = -1;
    pending_ += "\r\nNO CARRIER\r\n";
  }
  (void)::write(wake_[1], "x", 1);
}

void FakeVoiceModem::ring(const std::string& number) {
  {
    std::lock_guard lock(mutex_);
    incoming_number_ = number;
    // RING is sent once per call of ring(), but the number stays in the AT+CLCC list until the
    // call is stopped or hung up.
    pending_ += "\r\nRING\r\n\r\n+CLIP: \"" + number + "\",145,,,,0\r\n";
  }
  (void)::write(wake_[1], "x", 1);
}

void FakeVoiceModem::stop_ringing() {
  std::lock_guard lock(mutex_);
  incoming_number_.clear();
}

void FakeVoiceModem::run() {
  for (;;) {
    std::array<pollfd, 3> fds = {{{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}, {connection_, POLLIN, 0}}};
    ::poll(fds.data(), connection_ >= 0 ? 3 : 2, -1);
    std::string unsolicited;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      // Taking the whole queue under the lock lets the sending happen without it. With no
      // connection open, the text is dropped.
      unsolicited = std::exchange(pending_, std::string{});
    }
    // An undrained pipe would stay readable and turn the poll loop into a busy one.
    if ((fds[1].revents & POLLIN) != 0) {
      std::array<char, 16> drained{};
      (void)::read(wake_[0], drained.data(), drained.size());
    }
    if (!unsolicited.empty()) send_all(unsolicited);
    if ((fds[0].revents & POLLIN) != 0) {
      const int accepted = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection_ >= 0) ::close(connection_);  // ModemManager opens the port anew
      connection_ = accepted;
      // Half a command left by the previous connection must not run into the first one of the new.
      line_.clear();
    }
    if (connection_ >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0) serve(connection_);
  }
}

void FakeVoiceModem::serve(int fd) {
  std::array<char, 1024> bytes{};
  const ssize_t got = ::read(fd, bytes.data(), bytes.size());
  if (got <= 0) {
    ::close(fd);
    connection_ = -1;
    return;
  }
  for (const char c : std::string_view(bytes.data(), static_cast<std::size_t>(got))) {
    // Only the carriage return ends a command and line feeds are dropped, so "AT\r\nATI\r" gives
    // "AT" and "ATI".
    if (c != '\r') {
      if (c != '\n') line_ += c;
      continue;
    }
    const std::string command = std::exchange(line_, std::string{});
    if (command.empty()) continue;
    // The command counts as seen once its effect (a placed call) is there.
    const std::string reply = reply_to(command);
    {
      std::lock_guard lock(mutex_);
      commands_ += command + "\n";
    }
    send_all("\r\n" + reply + "\r\n");
  }
}

std::string FakeVoiceModem::reply_to(const std::string& command) {
  const std::string upper = in_capitals(command);
  std::lock_guard lock(mutex_);
  if (upper.starts_with("ATD") && upper.ends_with(";")) {
    if (dial_result_ != "OK") return dial_result_;
    // Cuts "ATD" and the semicolon: "ATD+4930123;" has 12 characters, and the 8 from position 3
    // are "+4930123". A dial result other than OK returns earlier and places no call.
    placed_number_ = command.substr(3, command.size() - 4);
    placed_stat_ = 3;
    return "OK";
  }
  // The bare command is 9 characters, so a longer one names a call: AT+CHLD=12 leaves "2", the
  // incoming one. These are the same indexes that AT+CLCC lists.
  if (upper.starts_with("AT+CHLD=1") && upper.size() > 9) {  // release one call: 1 is the placed one
    if (upper.substr(9) == "1") placed_stat_ = -1;
    else incoming_number_.clear();
    return "OK";
  }
  if (upper == "AT+CHUP" || upper == "ATH") {
    placed_stat_ = -1;
    incoming_number_.clear();
    return "OK";
  }
  if (upper == "AT+CLCC") {
    std::string list;
    if (placed_stat_ >= 0)
      list += "+CLCC: 1,0," + std::to_string(placed_stat_) + ",0,0,\"" + placed_number_ + "\",129\r\n";
    if (!incoming_number_.empty()) list += "+CLCC: 2,1,4,0,0,\"" + incoming_number_ + "\",145\r\n";
    return list + "\r\nOK";
  }
  for (const Answer& answer : kAnswers)
    if (upper.starts_with(answer.command)) return std::string(answer.lines) + "\r\n\r\nOK";
  return "OK";
}

void FakeVoiceModem::send_all(std::string_view text) {
  while (connection_ >= 0 && !text.empty()) {
    // Without MSG_NOSIGNAL, a peer that has gone would raise SIGPIPE and could end the whole test
    // program.
    const ssize_t sent = ::send(connection_, text.data(), text.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(sent));
  }
}
