#include "modem/lines/modemmanager_calls.h"

std::string call_state_words(int state, int reason, bool was_active) {
  switch (static_cast<MmCallState>(state)) {
    case MmCallState::ringing_out: return "RINGING";
    case MmCallState::active: return "CONNECT";
    case MmCallState::held: return "HELD";
    case MmCallState::terminated: break;
    case MmCallState::unknown:
    case MmCallState::dialing:
    case MmCallState::ringing_in:
    case MmCallState::waiting: return {};
  }
  switch (static_cast<MmCallReason>(reason)) {
    case MmCallReason::refused_or_busy: return "BUSY";
    case MmCallReason::error: return "ERROR";
    case MmCallReason::audio_setup_failed: return "AUDIO FAILED";
    case MmCallReason::transferred: return "TRANSFERRED";
    case MmCallReason::deflected: return "DEFLECTED";
    case MmCallReason::unknown:
    case MmCallReason::outgoing_started:
    case MmCallReason::incoming_new:
    case MmCallReason::accepted:
    case MmCallReason::terminated: break;
  }
  return was_active ? "NO CARRIER" : "NO ANSWER";
}
