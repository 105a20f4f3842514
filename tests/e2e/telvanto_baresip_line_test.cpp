// baresip as the line: the dialer sends the dial through its control socket and SIPp, as the
// far end, gets the INVITE for the entry's number. One scenario answers (CONNECT, and the
// key's hang-up ends the call with a BYE), one answers 486 Busy Here (BUSY, and the redial
// comes), one calls in with a display name (the caller on the title bar, matched to the
// directory, logged, never answered). A port where no baresip listens gets a box.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/e2e/fixtures.h"
#include "tests/e2e/keys.h"
#include "tests/e2e/telvanto_screen.h"
#include "tests/e2e/terminal_session.h"
#include "tests/support/line_components.h"

namespace {

using namespace std::chrono_literals;

// Enter on a fresh screen dials the first entry, and (555) 010-4477 must go out as 5550104477. The
// second is there for the incoming call: its 030 1234567 has to match a caller sent as
// +49301234567, with the country code in place of the leading 0.
const std::vector<std::string> kEntries = {"Doe, Jane            (555) 010-4477", "Roe, Richard         030 1234567"};

// The far end's replies carry the request's headers back, a tag of its own on To.
constexpr const char* kReplyHeaders =
    "[last_Via:]\n[last_From:]\n[last_To:];tag=[pid]far[call_number]\n[last_Call-ID:]\n[last_CSeq:]\n"
    "Contact: <sip:[local_ip]:[local_port];transport=[transport]>\n";

// One <send> step of a SIPp scenario. SIPp fills in the bracketed words when it sends. With SDP
// the step also gets retrans, so SIPp repeats the reply until the next expected message arrives,
// starting at 500 ms.
std::string reply(const std::string& status, bool with_sdp = false) {
  std::string text = "  <send" + std::string(with_sdp ? " retrans=\"500\"" : "") + "><![CDATA[\nSIP/2.0 " + status +
                     "\n" + kReplyHeaders;
  // The empty line after Content-Length ends the headers, so both branches need it, with a body or
  // without. The body offers a single audio stream, payload type 0, which is PCMU at 8000 Hz.
  if (with_sdp)
    text +=
        "Content-Type: application/sdp\nContent-Length: [len]\n\nv=0\no=far 1 1 IN IP4 [local_ip]\ns=-\n"
        "c=IN IP4 [media_ip]\nt=0 0\nm=audio [media_port] RTP/AVP 0\na=rtpmap:0 PCMU/8000\n";
  else text += "Content-Length: 0\n\n";
  return text + "]]></send>\n";
}

// The steps in `body` run in the order they are written, and an unexpected message fails the call.
// That makes SIPp's exit code a check of the whole exchange.
std::string scenario(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<scenario name=\"line\">\n" + body + "</scenario>\n";
}

// Rings, answers, and takes the BYE of the hang-up.
std::string answering_scenario() {
  // The last 200 is written out instead of using reply(): the To header of a BYE already carries
  // the far end's tag, and reply() would append a second one.
  return scenario("  <recv request=\"INVITE\"/>\n" + reply("180 Ringing") + "  <pause milliseconds=\"300\"/>\n" +
                  reply("200 OK", true) + "  <recv request=\"ACK\"/>\n  <recv request=\"BYE\"/>\n" +
                  "  <send><![CDATA[\nSIP/2.0 200 OK\n[last_Via:]\n[last_From:]\n[last_To:]\n[last_Call-ID:]\n"
                  "[last_CSeq:]\nContent-Length: 0\n\n]]></send>\n");
}

std::string busy_scenario() {
  // A refusal is acknowledged as well, so the scenario is complete only after the ACK. It covers
  // one call; a redial runs it again from the start.
  return scenario("  <recv request=\"INVITE\"/>\n" + reply("486 Busy Here") + "  <recv request=\"ACK\"/>\n");
}

// An INVITE from [caller] with the display name [display], cancelled after some seconds of
// ringing; one branch for the INVITE and its CANCEL.
std::string calling_in_scenario() {
  // INVITE, CANCEL and ACK share this header. SIP matches a CANCEL to its INVITE by the branch, so
  // the branch is built from values that stay the same during a call and differ between calls.
  const std::string via = "Via: SIP/2.0/[transport] [local_ip]:[local_port];branch=z9hG4bK-[pid]-[call_number]\n";
  const std::string dialog =
      "From: \"[display]\" <sip:[caller]@[local_ip]:[local_port]>;tag=[pid]near\n"
      "To: <sip:me@[remote_ip]:[remote_port]>\nCall-ID: [call_id]\n";
  // The 100 may be missing, but the 180 must come before the pause, so the 3 seconds are spent
  // ringing. The CANCEL then brings two answers, 200 for itself and 487 for the INVITE, and the
  // ACK belongs to the 487. All three requests keep CSeq number 1.
  return scenario("  <send retrans=\"500\"><![CDATA[\nINVITE sip:me@[remote_ip]:[remote_port] SIP/2.0\n" + via +
                  dialog +
                  "CSeq: 1 INVITE\nContact: <sip:[caller]@[local_ip]:[local_port]>\nMax-Forwards: 70\n"
                  "Content-Type: application/sdp\nContent-Length: [len]\n\nv=0\no=near 1 1 IN IP4 [local_ip]\ns=-\n"
                  "c=IN IP4 [media_ip]\nt=0 0\nm=audio [media_port] RTP/AVP 0\na=rtpmap:0 PCMU/8000\n]]></send>\n"
                  "  <recv response=\"100\" optional=\"true\"/>\n  <recv response=\"180\"/>\n"
                  "  <pause milliseconds=\"3000\"/>\n"
                  "  <send><![CDATA[\nCANCEL sip:me@[remote_ip]:[remote_port] SIP/2.0\n" +
                  via + dialog +
                  "CSeq: 1 CANCEL\nMax-Forwards: 70\nContent-Length: 0\n\n]]></send>\n"
                  "  <recv response=\"200\"/>\n  <recv response=\"487\"/>\n"
                  "  <send><![CDATA[\nACK sip:me@[remote_ip]:[remote_port] SIP/2.0\n" +
                  via + dialog + "CSeq: 1 ACK\nMax-Forwards: 70\nContent-Length: 0\n\n]]></send>\n");
}

// Sets up the folder and returns options whose COM1 is the control port of `phone`. The variables
// in `env` are added after that one.
PtyOptions dialer_on_baresip(const ScratchFolder& folder, const Baresip& phone,
                             const std::vector<std::pair<std::string, std::string>>& env = {}) {
  write_file(folder / "telvanto.dir", directory_text(kEntries));
  write_config(folder / "tvconfig.dat", TestConfig{});
  PtyOptions options = telvanto_options(folder);
  options.env.emplace_back("TELVANTO_COM1", "baresip:127.0.0.1:" + std::to_string(phone.control_port()));
  for (const auto& variable : env) options.env.push_back(variable);
  return options;
}

// Columns 60 to 79 of the title bar; column 80 is not part of it.
std::string title_end(const TerminalSession& s) { return s.text(1, 60, 20); }
// "CONNECT" gets 13 spaces in front. The text must not be longer than 20 characters, since the
// subtraction is unsigned.
std::string right_aligned(const std::string& text) { return std::string(20 - text.size(), ' ') + text; }
// An empty text becomes 20 spaces, so waiting for "" means waiting until the message has gone from
// the bar.
bool title_end_shows(TerminalSession& s, const std::string& text, std::chrono::milliseconds deadline = 10s) {
  return s.wait_for([&] { return title_end(s) == right_aligned(text); }, deadline);
}

TEST(BaresipLine, AnAnsweredCallShowsConnectAndTheKeyHangsUp) {
  // The port ties the two programs together: SIPp listens there and baresip sends its calls there.
  const int far_port = free_local_port(true);
  Sipp far(answering_scenario(), far_port, 1);
  ASSERT_EQ(far.unavailable(), "");
  Baresip phone(far_port);
  ASSERT_EQ(phone.unavailable(), "");
  ScratchFolder folder;
  TerminalSession s(dialer_on_baresip(folder, phone));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text("< Dialing ......>")) << s.screen_dump();
  ASSERT_TRUE(far.wait_for("INVITE sip:5550104477@127.0.0.1:" + std::to_string(far_port))) << far.messages();
  ASSERT_TRUE(title_end_shows(s, "CONNECT")) << s.screen_dump() << phone.log();
  s.send("x");
  ASSERT_TRUE(s.wait_for_text_gone("< Dialing ......>")) << s.screen_dump();
  EXPECT_TRUE(far.wait_for("BYE sip:")) << "the key ends the call\n" << far.messages();
  // 0 means the scenario ran to its end, including the BYE and its answer.
  EXPECT_EQ(far.wait_done(), 0) << far.messages();
  EXPECT_TRUE(title_end_shows(s, ""));
  EXPECT_TRUE(quit_through_exit_menu(s));
}

TEST(BaresipLine, BusyHereShowsBusyAndTheRedialComes) {
  const int far_port = free_local_port(true);
  Sipp far(busy_scenario(), far_port, 2);
  ASSERT_EQ(far.unavailable(), "");
  Baresip phone(far_port);
  ASSERT_EQ(phone.unavailable(), "");
  ScratchFolder folder;
  // A delay of 1 and 2 tries fit the 2 calls SIPp takes above: the first INVITE and one redial.
  TerminalSession s(dialer_on_baresip(folder, phone, {{"TELVANTO_REDIAL_DELAY", "1"}, {"TELVANTO_REDIAL_TRIES", "2"}}));
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(title_end_shows(s, "BUSY")) << s.screen_dump() << far.messages();
  EXPECT_TRUE(s.wait_for_text("BUSY: next try in")) << s.screen_dump();
  ASSERT_TRUE(s.wait_for_text("< Wait for Ring.... 2 of 2 >")) << s.screen_dump();
  EXPECT_EQ(far.wait_done(), 0) << "two INVITEs, each answered busy\n" << far.messages();
  const std::string messages = far.messages();
  const std::string invite = "INVITE sip:5550104477@";
  // The second search starts one past the first hit. With no hit at all, npos + 1 wraps to 0, the
  // search finds nothing again and the check fails as it should.
  EXPECT_NE(messages.find(invite, messages.find(invite) + 1), std::string::npos) << messages;
  s.send("x");
  ASSERT_TRUE(s.wait_for_text_gone("< Dialing ......>")) << s.screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(s));
}

TEST(BaresipLine, ACallerShowsOnTheTitleBarMatchedToTheDirectoryAndIsLogged) {
  struct Case {
    const char* caller;
    const char* display;
    const char* shown;
    const char* logged;
  };
  // The first caller is in the directory, and the directory's name wins over the display name both
  // on the bar and in the log. The second is not: the bar shows the number without its plus, the
  // log the display name.
  const Case cases[] = {{"+49301234567", "R. Roe", "Roe, Richard", "Incoming:Roe, Richard"},
                        {"+4989555000", "Erika Mustermann", "4989555000", "Incoming:Erika Mustermann"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caller);
    Baresip phone(free_local_port(true));
    ASSERT_EQ(phone.unavailable(), "");
    ScratchFolder folder;
    TerminalSession s(dialer_on_baresip(folder, phone));
    ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
    // The call goes out as soon as SIPp starts, so this waits until the dialer is ready.
    Sipp near(calling_in_scenario(), free_local_port(true), 1, "127.0.0.1:" + std::to_string(phone.sip_port()),
              {{"caller", c.caller}, {"display", c.display}});
    ASSERT_EQ(near.unavailable(), "");
    ASSERT_TRUE(title_end_shows(s, c.shown)) << s.screen_dump() << phone.log() << near.messages();
    // The file is read anew at each try, because the entry appears only after the CANCEL, seconds
    // after the name was on the bar.
    EXPECT_TRUE(s.wait_for([&] { return read_file(folder / "telvanto.log").find(c.logged) != std::string::npos; }))
        << "logged when the caller gives up: " << read_file(folder / "telvanto.log");
    EXPECT_TRUE(title_end_shows(s, "")) << s.screen_dump();
    // The scenario takes only the 200 of the CANCEL and the 487 of the INVITE: an answer fails it.
    EXPECT_EQ(near.wait_done(), 0) << "rung and cancelled, never answered\n" << near.messages();
    EXPECT_TRUE(quit_through_exit_menu(s));
  }
}

TEST(BaresipLine, APortWhereNoBaresipListensGetsABoxAndIsTriedAgain) {
  const int far_port = free_local_port(true);
  const int control_port = free_local_port(false);
  ScratchFolder folder;
  write_file(folder / "telvanto.dir", directory_text(kEntries));
  write_config(folder / "tvconfig.dat", TestConfig{});
  PtyOptions options = telvanto_options(folder);
  const std::string name = "baresip:127.0.0.1:" + std::to_string(control_port);
  options.env.emplace_back("TELVANTO_COM1", name);
  TerminalSession s(options);
  // A line that cannot be reached does not keep the dialer from starting; the box comes with the
  // first attempt to dial.
  ASSERT_TRUE(wait_ready(s)) << s.screen_dump();
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text("< No Line >")) << s.screen_dump();
  EXPECT_TRUE(s.contains("COM1 is " + name + ",")) << s.screen_dump();
  EXPECT_TRUE(s.contains("where no baresip answers at 127.0.0.1:" + std::to_string(control_port))) << s.screen_dump();
  EXPECT_TRUE(s.contains("Start baresip with ctrl_tcp and menu")) << s.screen_dump();
  s.send("x");
  ASSERT_TRUE(s.wait_for_text_gone("< No Line >")) << s.screen_dump();

  Sipp far(answering_scenario(), far_port, 1);
  ASSERT_EQ(far.unavailable(), "");
  // The control port is the one chosen at the start, because the running dialer already has it in
  // its environment.
  Baresip phone(far_port, control_port);
  ASSERT_EQ(phone.unavailable(), "");
  s.send(key::kEnter);
  ASSERT_TRUE(s.wait_for_text("< Dialing ......>")) << "the next Enter connects\n" << s.screen_dump();
  EXPECT_TRUE(far.wait_for("INVITE sip:5550104477@")) << far.messages();
  // The key may come while the far end still rings, when hanging up sends no BYE, so SIPp's exit
  // code is not asked for here.
  s.send("x");
  ASSERT_TRUE(s.wait_for_text_gone("< Dialing ......>")) << s.screen_dump();
  EXPECT_TRUE(quit_through_exit_menu(s));
}

}  // namespace
