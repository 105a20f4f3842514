// baresip's control messages: netstrings cut anywhere by the socket, the events as baresip
// 1.0 sends them, a closed call's reason in the modem's words, the caller's number in a URI.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modem/lines/baresip_messages.h"

namespace {

// Runs the message code on fixed strings, without a socket or a baresip process. Bytes go into a
// NetstringReader through netstring_feed, netstring_next takes whole payloads out, and
// read_baresip_message turns one payload into fields. The closing tests cover two plain text
// conversions, a closed call's reason into answer words and a URI into a caller's digits.
const std::string kRinging =
    R"({"event":true,"type":"CALL_RINGING","class":"call","accountaor":"sip:me@127.0.0.1:5081",)"
    R"("direction":"outgoing","peeruri":"sip:5550104477@127.0.0.1:5081","id":"2e1e13312a40b6d5",)"
    R"("param":"sip:5550104477@127.0.0.1:5081"})";
const std::string kIncoming =
    R"({"event":true,"type":"CALL_INCOMING","class":"call","direction":"incoming",)"
    R"("peeruri":"sip:+4989555000@127.0.0.1:56275","peerdisplayname":"Erika Mustermann","id":"1-31249"})";

TEST(BaresipMessages, NetstringsCutAnywhereComeOutWhole) {
  const std::string stream =
      netstring_of(kRinging) + netstring_of(R"({"response":true,"ok":true,"data":""})") + netstring_of("");
  // Both ends count as cuts: at 0 and at stream.size() one of the two pieces is empty, so feeding
  // nothing must do no harm.
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    NetstringReader reader;
    std::vector<std::string> got;
    for (const std::string_view piece :
         {std::string_view(stream).substr(0, cut), std::string_view(stream).substr(cut)}) {
      netstring_feed(reader, piece);
      while (std::optional<std::string> payload = netstring_next(reader)) got.push_back(*payload);
    }
    // The empty netstring counts as the third payload: netstring_next gives "" for it, which
    // differs from the nullopt that ends the loop. The check is an ASSERT because got[0] and
    // got[2] are indexed next.
    ASSERT_EQ(got.size(), 3u) << "cut at " << cut;
    EXPECT_EQ(got[0], kRinging);
    EXPECT_EQ(got[2], "");
    EXPECT_FALSE(reader.broken);
  }
}

TEST(BaresipMessages, AFrameThatIsNoNetstringStopsTheReading) {
  // In "3:abcd" the length takes "abc" and a "d" stands where the comma belongs. The last string
  // runs into the "2" of the netstring added below, giving a 19-digit length, which must be
  // refused and not waited for.
  for (const std::string bad : {"12x:abc,", "3:abcd", ":abc,", "123456789012345678"}) {
    NetstringReader reader;
    // A good frame follows the bad one, so nullopt shows that the reader does not skip ahead to
    // it.
    netstring_feed(reader, bad + netstring_of("{}"));
    EXPECT_EQ(netstring_next(reader), std::nullopt) << bad;
    EXPECT_TRUE(reader.broken) << bad;
  }
}

TEST(BaresipMessages, EventsAndResponses) {
  const std::optional<BaresipMessage> ringing = read_baresip_message(kRinging);
  ASSERT_TRUE(ringing);
  EXPECT_TRUE(ringing->event);
  EXPECT_EQ(ringing->type, "CALL_RINGING");
  EXPECT_FALSE(ringing->incoming);
  EXPECT_EQ(ringing->id, "2e1e13312a40b6d5");
  const std::optional<BaresipMessage> incoming = read_baresip_message(kIncoming);
  ASSERT_TRUE(incoming);
  EXPECT_TRUE(incoming->incoming);
  EXPECT_EQ(incoming->peer_uri, "sip:+4989555000@127.0.0.1:56275");
  EXPECT_EQ(incoming->peer_name, "Erika Mustermann");
  const std::optional<BaresipMessage> refused = read_baresip_message(R"({"response":true,"ok":false,"data":"x"})");
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->event);
  EXPECT_FALSE(refused->response_ok);
  EXPECT_FALSE(read_baresip_message(R"({"type":)"));
  EXPECT_FALSE(read_baresip_message(R"(["CALL_CLOSED"])"));
  // The number 1 is not taken for true, nor 7 turned into text, yet the message itself still
  // reads.
  const std::optional<BaresipMessage> odd = read_baresip_message(R"({"event":1,"type":7,"param":null})");
  ASSERT_TRUE(odd) << "fields of another type read as absent";
  EXPECT_FALSE(odd->event);
  EXPECT_EQ(odd->type, "");
  EXPECT_EQ(read_baresip_message(baresip_command("dial", "5550104477"))->type, "");
  EXPECT_EQ(baresip_command("dial", "5550104477"), R"({"command":"dial","params":"5550104477","token":"telvanto"})");
  // An empty parameter leaves the "params" key out altogether.
  EXPECT_EQ(baresip_command("hangup", ""), R"({"command":"hangup","token":"telvanto"})");
}

TEST(BaresipMessages, AClosedCallsReasonInTheModemsWords) {
  struct Case {
    const char* reason;
    bool online;
    const char* words;
  };
  // The code must match as a whole number: "4860 Odd" begins with 486 but is not BUSY, and comes
  // back in capitals like the unlisted 404.
  const Case cases[] = {
      {"486 Busy Here", false, "BUSY"},
      {"600 Busy Everywhere", false, "BUSY"},
      {"408 Request Timeout", false, "NO ANSWER"},
      {"480 Temporarily Unavailable", false, "NO ANSWER"},
      {"603 Decline", false, "DECLINED"},
      {"404 Not Found", false, "404 NOT FOUND"},
      {"Connection reset by peer", true, "NO CARRIER"},
      {"", false, "NO CARRIER"},
      {"4860 Odd", false, "4860 ODD"},
  };
  for (const Case& c : cases) EXPECT_EQ(closed_call_words(c.reason, c.online), c.words) << c.reason;
}

TEST(BaresipMessages, TheCallersNumberInAUri) {
  const std::pair<const char*, const char*> cases[] = {
      {"sip:+4930123456@example.net", "4930123456"}, {"sips:030-123.456@example.net;user=phone", "030123456"},
      {"tel:+1-617-555-0100", "16175550100"},        {"sip:alice@example.net", ""},
      {"sip:anonymous@anonymous.invalid", ""},       {"", ""},
  };
  for (const auto& [uri, number] : cases) EXPECT_EQ(caller_number_of_uri(uri), number) << uri;
}

}  // namespace
