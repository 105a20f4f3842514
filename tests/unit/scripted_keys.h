#pragma once
// Keys and clicks for the headless double, each arriving as the next thing the program waits for.
#include <vector>

#include "platform/headless/headless.h"
#include "platform/pc/keyboard.h"
#include "platform/host/keys.h"
#include "platform/pc/mouse_driver.h"
#include "tui/input.h"

inline void then_key(KeyCode code) {
  const PcKey pc = pc_key(code);
  headless_then([pc] { keyboard_push(pc); });
}

inline void then_keys(const std::vector<KeyCode>& codes) {
  for (KeyCode code : codes) then_key(code);
}

// Pressed and let go within one wait: button 0 left, 1 right.
inline void then_click(int button) {
  headless_then([button] {
    mouse_driver_report({MouseReport::Kind::Press, button, 40, 23});
    mouse_driver_report({MouseReport::Kind::Release, button, 40, 23});
  });
}
