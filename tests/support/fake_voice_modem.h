#pragma once
// A 3GPP modem with voice as ModemManager's test mode reaches it: an AT command port on a
// unix socket. It answers the probing and enabling with what a plain GSM modem would, takes
// ATD<number>; and the hang-up (AT+CHUP, or AT+CHLD=1<call> for one call), lists its calls for AT+CLCC, and rings with
// RING and +CLIP for a call coming in. It runs on a thread of its own until destroyed.
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

class FakeVoiceModem {
 public:
  explicit FakeVoiceModem(std::filesystem::path socket_path);
  ~FakeVoiceModem();
  FakeVoiceModem(const FakeVoiceModem&) = delete;
  FakeVoiceModem& operator=(const FakeVoiceModem&) = delete;

  bool listening() const { return listener_ >= 0; }
  const std::filesystem::path& path() const { return path_; }
  // Every command line received so far, each ended by '\n'.
  std::string commands() const;
  bool wait_for(std::string_view command, std::chrono::milliseconds deadline = std::chrono::seconds(20)) const;

  // What ATD answers: "OK" (the call then rings at the far end) or a final result ("BUSY").
  void set_dial_result(std::string result);
  // The far end takes the placed call / hangs it up.
  void answer_placed_call();
  void end_placed_call();
  // A call comes in from `number` ("+4930123456"), RINGs and +CLIP; `stop_ringing` ends it.
  void ring(const std::string& number);
  void stop_ringing();

 private:
  void run();
  void serve(int fd);
  std::string reply_to(const std::string& command);
  void send_all(std::string_view text);

  std::filesystem::path path_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  mutable std::mutex mutex_;
  std::string commands_;
  std::string dial_result_ = "OK";
  std::string placed_number_;
  int placed_stat_ = -1;  // +CLCC stat of the placed call: 2 dialing, 3 alerting, 0 active; -1 none
  std::string incoming_number_;
  std::string pending_;  // unsolicited lines to send
  std::string line_;     // the command received so far
  int connection_ = -1;
  bool stopping_ = false;
  std::thread thread_;
};
