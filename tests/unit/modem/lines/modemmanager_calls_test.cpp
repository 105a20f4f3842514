// A ModemManager call's state changes in the modem's words.
#include <gtest/gtest.h>

#include "modem/lines/modemmanager_calls.h"

namespace {

// Checks call_state_words against a table of state, reason and whether the call had been active.
// The state alone settles some rows, while a terminated call needs the other two values as well.
TEST(ModemManagerCalls, StateChangesInTheModemsWords) {
  struct Case {
    MmCallState state;
    MmCallReason reason;
    bool was_active;
    const char* words;
  };
  // A call ended for an unknown reason before it was active gives NO ANSWER; failed audio keeps
  // its own words even after the call was active.
  const Case cases[] = {
      {MmCallState::dialing, MmCallReason::outgoing_started, false, ""},
      {MmCallState::ringing_out, MmCallReason::unknown, false, "RINGING"},
      {MmCallState::active, MmCallReason::accepted, false, "CONNECT"},
      {MmCallState::terminated, MmCallReason::refused_or_busy, false, "BUSY"},
      {MmCallState::terminated, MmCallReason::terminated, true, "NO CARRIER"},
      {MmCallState::terminated, MmCallReason::unknown, false, "NO ANSWER"},
      {MmCallState::terminated, MmCallReason::error, false, "ERROR"},
      {MmCallState::terminated, MmCallReason::audio_setup_failed, true, "AUDIO FAILED"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(call_state_words(static_cast<int>(c.state), static_cast<int>(c.reason), c.was_active), c.words)
        << static_cast<int>(c.state) << "/" << static_cast<int>(c.reason);
}

}  // namespace
