#pragma once
// What ModemManager says of a call (org.freedesktop.ModemManager1.Call's State and
// StateReason), in the modem's words.
#include <string>

// MMCallState and MMCallStateReason as the bus carries them.
enum class MmCallState {
  unknown = 0,
  dialing = 1,
  ringing_out = 2,
  ringing_in = 3,
  active = 4,
  held = 5,
  waiting = 6,
  terminated = 7
};
enum class MmCallReason {
  unknown = 0,
  outgoing_started = 1,
  incoming_new = 2,
  accepted = 3,
  terminated = 4,
  refused_or_busy = 5,
  error = 6,
  audio_setup_failed = 7,
  transferred = 8,
  deflected = 9
};

// The answer a state change of the placed call gives: "RINGING", "CONNECT", "BUSY", "NO
// CARRIER" (the far end hung up), "NO ANSWER" (ended before it was answered), "ERROR"...;
// "" for a change that says nothing new (dialing).
std::string call_state_words(int state, int reason, bool was_active);
