/*
 * Keeps one TCP connection to the softphone, turning the dialer's requests into commands and the
 * events into answer words. open connects and gives the socket to the input watch, which calls
 * serve when bytes arrive; serve cuts them into messages, and act_on sorts these into the placed
 * call or a ringing caller. Results wait in latest_answer and callers until take_answer and
 * take_caller fetch them, so a command does not wait for its response. The functions share one set
 * of variables, and drop_connection returns the connection's part of it to closed.
 */
#include "modem/lines/line_baresip.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "modem/lines/baresip_messages.h"
#include "modem/lines/line_number.h"
#include "platform/host/input_watch.h"

namespace {

constexpr std::string_view kDefaultHost = "127.0.0.1";
constexpr std::string_view kDefaultPort = "4444";
constexpr int kConnectWaitMs = 2000;

int socket_fd = -1;
int open_port = -1;
NetstringReader reader;
ModemProblem last_problem;

// The call this program placed, and what came of it.
bool calling = false;
bool call_online = false;
std::string latest_answer;

// A caller ringing now.
std::string incoming_id;
LineCallerMailbox callers;

// Works with no connection too, which is how open can start with it. The watch is removed before
// the close, since the descriptor's number may be given to another file afterwards. A half-read
// frame goes with the reader, and a caller still ringing is reported as ended because no
// CALL_CLOSED can come for it any more. latest_answer stays, so an answer set just before the drop
// can still be taken.
void drop_connection() {
  if (socket_fd >= 0) {
    input_watch_remove(socket_fd);
    ::close(socket_fd);
  }
  socket_fd = -1;
  reader = NetstringReader{};
  calling = call_online = false;
  if (!incoming_id.empty()) callers.end();
  incoming_id.clear();
}

// A send may take only part of the bytes, so the rest is sent in turns. The socket is
// non-blocking: a full buffer waits up to kConnectWaitMs each time for room. MSG_NOSIGNAL makes a
// closed peer an error instead of a SIGPIPE, which would end the program.
bool send_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(socket_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno == EAGAIN) {
      pollfd writable{socket_fd, POLLOUT, 0};
      if (::poll(&writable, 1, kConnectWaitMs) <= 0) return false;
      continue;
    }
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void send_command(std::string_view command, std::string_view params) {
  if (socket_fd < 0) return;
  // A failed send may have left part of a frame on the line, so the connection is dropped; dial
  // notices this by socket_fd being below 0.
  if (!send_all(netstring_of(baresip_command(command, params)))) drop_connection();
}

void act_on_outgoing(const BaresipMessage& message) {
  if (!calling) return;
  if (message.type == "CALL_RINGING" || message.type == "CALL_PROGRESS") {
    latest_answer = "RINGING";
  } else if (message.type == "CALL_ESTABLISHED") {
    latest_answer = "CONNECT";
    call_online = true;
  } else if (message.type == "CALL_CLOSED") {
    // The words are chosen before call_online is cleared, since they depend on it.
    latest_answer = closed_call_words(message.param, call_online);
    calling = call_online = false;
  }
}

void act_on_incoming(const BaresipMessage& message) {
  if (message.type == "CALL_INCOMING") {
    incoming_id = message.id;
    callers.ring(LineCaller{caller_number_of_uri(message.peer_uri), message.peer_name});
  } else if (message.type == "CALL_CLOSED" && message.id == incoming_id) {
    incoming_id.clear();
    callers.end();
  }
}

void act_on(const BaresipMessage& message) {
  if (!message.event) {
    // A refused command answers ERROR while a call is being placed, but does not overwrite words
    // still waiting to be taken.
    if (!message.response_ok && calling && latest_answer.empty()) latest_answer = "ERROR";
    return;
  }
  if (message.incoming) act_on_incoming(message);
  else act_on_outgoing(message);
}

// The socket has something: every complete message is acted on; a closed socket is the
// softphone gone, and the next Enter connects again.
void serve(int fd) {
  std::array<char, 4096> bytes{};
  const ssize_t got = ::recv(fd, bytes.data(), bytes.size(), MSG_DONTWAIT);
  if (got < 0 && (errno == EAGAIN || errno == EINTR)) return;
  if (got <= 0) {
    if (calling) latest_answer = "NO CARRIER";
    drop_connection();
    return;
  }
  netstring_feed(reader, std::string_view(bytes.data(), static_cast<std::size_t>(got)));
  // One read may hold several frames or only part of one; the part stays in the reader for the
  // next call. A payload that is no JSON object is passed over.
  while (std::optional<std::string> payload = netstring_next(reader))
    if (std::optional<BaresipMessage> message = read_baresip_message(*payload)) act_on(*message);
  if (reader.broken) drop_connection();
}

// A connection that does not wait longer than kConnectWaitMs for a host that does not answer.
int connect_to(const addrinfo& address) {
  const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol);
  if (fd < 0) return -errno;
  if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) return fd;
  int error = errno;
  // A non-blocking connect reports its outcome later: the socket turns writable, and SO_ERROR
  // tells whether it worked (0) or why not.
  if (error == EINPROGRESS) {
    pollfd connecting{fd, POLLOUT, 0};
    const int ready = ::poll(&connecting, 1, kConnectWaitMs);
    socklen_t size = sizeof error;
    if (ready == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) return fd;
    if (ready == 0) error = ETIMEDOUT;
  }
  ::close(fd);
  return -error;
}

bool open(const ModemSettings& settings, std::string_view target) {
  drop_connection();
  open_port = settings.com_port;
  const HostAndPort where = baresip_address(target);
  const std::string place = where.host + ":" + where.port;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int error = ::getaddrinfo(where.host.c_str(), where.port.c_str(), &hints, &found); error != 0) {
    last_problem = {"", "whose host " + where.host + " is not known (" + ::gai_strerror(error) + ").",
                    "Name baresip:HOST:PORT of its ctrl_tcp_listen."};
    return false;
  }
  // Stands as the error if the list holds no address. A negative fd carries the errno of the last
  // address tried, and the first address that connects ends the loop.
  int fd = -ECONNREFUSED;
  for (const addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) fd = connect_to(*a);
  ::freeaddrinfo(found);
  if (fd < 0) {
    last_problem = {"", "where no baresip answers at " + place + " (" + std::strerror(-fd) + ").",
                    "Start baresip with ctrl_tcp and menu (ctrl_tcp_listen " + place + ")."};
    return false;
  }
  socket_fd = fd;
  input_watch_add(socket_fd, serve);
  return true;
}

bool is_open(int port) { return socket_fd >= 0 && port == open_port; }

void close() {
  if (calling) send_command("hangup", "");
  drop_connection();
}

void dial(const ModemSettings& settings, std::string_view digits, std::string_view) {
  latest_answer.clear();
  calling = true;
  call_online = false;
  send_command("dial", number_to_call(settings.dial_prefix, digits));
  if (socket_fd < 0) latest_answer = "NO CARRIER";
}

// Only the call this program placed: a caller ringing meanwhile is not turned away.
void end_call(bool) {
  if (calling) send_command("hangup", "");
  calling = call_online = false;
}

std::string take_answer() { return std::exchange(latest_answer, std::string{}); }

void forget_answers() {
  latest_answer.clear();
  call_online = false;
}

bool online() { return call_online; }

LineCallerNews take_caller(LineCaller& caller) { return callers.take(caller); }

ModemProblem problem() { return last_problem; }

}  // namespace

const LineKind baresip_line = {.name = "baresip",
                               .open = open,
                               .is_open = is_open,
                               .close = close,
                               .dial = dial,
                               .hang_up = end_call,
                               .take_answer = take_answer,
                               .forget_answers = forget_answers,
                               .online = online,
                               .take_caller = take_caller,
                               .problem = problem,
                               .answers_come_back = true};

HostAndPort baresip_address(std::string_view target) {
  HostAndPort where{std::string(kDefaultHost), std::string(kDefaultPort)};
  if (target.empty()) return where;
  if (target.front() == '[') {
    const std::size_t close_bracket = target.find(']');
    if (close_bracket == std::string_view::npos) return {std::string(target), where.port};
    where.host = std::string(target.substr(1, close_bracket - 1));
    // "[::1]:4444" has its closing bracket at 4, so the port starts at 6; "[::1]:" has nothing
    // there and keeps the default port.
    if (target.size() > close_bracket + 2 && target[close_bracket + 1] == ':')
      where.port = std::string(target.substr(close_bracket + 2));
    return where;
  }
  // The last colon splits host and port: "pbx:5000" gives both, "pbx" is taken whole, "pbx:" keeps
  // port 4444 and ":5000" keeps the default host. An IPv6 address therefore needs its brackets.
  const std::size_t colon = target.rfind(':');
  where.host = std::string(target.substr(0, colon));
  if (colon != std::string_view::npos && colon + 1 < target.size()) where.port = std::string(target.substr(colon + 1));
  if (where.host.empty()) where.host = kDefaultHost;
  return where;
}
