#include "platform/pc/key_services.h"

#include "platform/pc/keyboard.h"
#include "platform/pc/pump.h"

namespace {

// Takes in what has arrived; with no key queued, sleeps until input arrives and takes that.
bool key_arrived() {
  pump_keyboard_query();
  if (keyboard_has_key()) return true;
  pump_idle(kPumpUntilInput);
  return keyboard_has_key();
}

// The scan code of an extended key whose 0 was read is ready without any input.
bool scan_code_owed() { return keyboard_has_char() && !keyboard_has_key(); }

}  // namespace

bool dos_key_waiting() { return scan_code_owed() || key_arrived(); }

KeyOrigin dos_key_origin() { return keyboard_next_origin(); }

int dos_read_char() {
  while (!dos_key_waiting()) {}
  return keyboard_take_char();
}

bool bios_key_waiting() { return key_arrived(); }

std::uint16_t bios_read_key() {
  while (!key_arrived()) {}
  const PcKey key = keyboard_take_key();
  return static_cast<std::uint16_t>(key.scan << 8 | key.ascii);
}

void keyboard_flush() {
  pump_keyboard_query();
  keyboard_clear();
}
