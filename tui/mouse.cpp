/*
 * Turns each mouse request into a set of register values, hands them to mouse_interrupt through
 * one helper, and copies the registers that come back into the caller's references. The press and
 * release queries share a second helper, because their replies are laid out alike and only the
 * service number differs. No state is kept here between calls.
 */
#include "tui/mouse.h"

#include "platform/pc/mouse_interrupt.h"

namespace {

// The service number travels in ax and the arguments in bx, cx and dx; those left out go in as
// zero. The same registers carry the answer, so a caller must read its results from the returned
// copy.
MouseRegs call(std::int16_t service, std::int16_t bx = 0, std::int16_t cx = 0, std::int16_t dx = 0) {
  MouseRegs regs;
  regs.ax = service;
  regs.bx = bx;
  regs.cx = cx;
  regs.dx = dx;
  mouse_interrupt(regs);
  return regs;
}

void button_counts(std::int16_t service, std::int16_t button, std::int16_t& down, std::int16_t& count,
                   std::int16_t& column, std::int16_t& row) {
  const MouseRegs regs = call(service, button);
  // The result is the button's own bit, not 0 or 1: button 1 gives 2 when its bit is set, so test
  // it against zero. Masking with 0x0F keeps the shift within 0 to 15, while bx carries the button
  // number uncut.
  down = static_cast<std::int16_t>(regs.ax & (1 << (button & 0x0F)));
  count = regs.bx;
  column = regs.cx;
  row = regs.dx;
}

}  // namespace

void mouse_reset(std::int16_t& status, std::int16_t& buttons) {
  const MouseRegs regs = call(0);
  status = regs.ax;
  buttons = regs.bx;
}

void mouse_get_state(std::int16_t& buttons, std::int16_t& column, std::int16_t& row) {
  const MouseRegs regs = call(3);
  buttons = regs.bx;
  column = regs.cx;
  row = regs.dx;
}

void mouse_get_presses(std::int16_t button, std::int16_t& down, std::int16_t& count, std::int16_t& column,
                       std::int16_t& row) {
  button_counts(5, button, down, count, column, row);
}

void mouse_get_motion(std::int16_t& horizontal, std::int16_t& vertical) {
  const MouseRegs regs = call(11);
  horizontal = regs.cx;
  vertical = regs.dx;
}

void mouse_show() { call(1); }
void mouse_hide() { call(2); }
void mouse_set_position(std::int16_t column, std::int16_t row) { call(4, 0, column, row); }

void mouse_get_releases(std::int16_t button, std::int16_t& down, std::int16_t& count, std::int16_t& column,
                        std::int16_t& row) {
  button_counts(6, button, down, count, column, row);
}

void mouse_set_column_range(std::int16_t minimum, std::int16_t maximum) { call(7, 0, minimum, maximum); }
void mouse_set_row_range(std::int16_t minimum, std::int16_t maximum) { call(8, 0, minimum, maximum); }

void mouse_set_graphics_pointer(std::span<const std::uint16_t, 32>, std::int16_t hot_column, std::int16_t hot_row) {
  call(9, hot_column, hot_row);
}

void mouse_set_text_pointer(std::int16_t type, std::uint16_t screen_mask, std::uint16_t pointer_mask) {
  // The casts keep the bit pattern: a mask of 0xFFFF travels as -1.
  call(10, type, static_cast<std::int16_t>(screen_mask), static_cast<std::int16_t>(pointer_mask));
}

void mouse_set_ratio(std::int16_t horizontal, std::int16_t vertical) { call(15, 0, horizontal, vertical); }
void mouse_hide_in_area(std::int16_t left, std::int16_t top, std::int16_t, std::int16_t) { call(16, 0, left, top); }
void mouse_set_double_speed(std::int16_t threshold) { call(19, 0, 0, threshold); }
void mouse_state_size(std::int16_t& size) { size = call(21).bx; }
void mouse_save_state(std::span<std::uint8_t>) { call(22); }
void mouse_restore_state(std::span<const std::uint8_t>) { call(23); }

void mouse_set_sensitivity(std::int16_t horizontal, std::int16_t vertical, std::int16_t threshold) {
  call(26, horizontal, vertical, threshold);
}

void mouse_get_sensitivity(std::int16_t& horizontal, std::int16_t& vertical, std::int16_t& threshold) {
  const MouseRegs regs = call(27);
  horizontal = regs.bx;
  vertical = regs.cx;
  threshold = regs.dx;
}

// The rate is sent as a band, not a number: 60 is above 50 but not above 100, so code 3 goes out.
void mouse_set_rate(std::int16_t reports_per_second) { call(28, mouse_rate_code(reports_per_second)); }
void mouse_set_page(std::int16_t page) { call(29, page); }
void mouse_get_page(std::int16_t& page) { page = call(30).bx; }
void mouse_set_language(std::int16_t language) { call(34, language); }
void mouse_get_language(std::int16_t& language) { language = call(35).bx; }

void mouse_get_version(double& version, std::int16_t& type, std::int16_t& interrupt_line) {
  const MouseRegs regs = call(36);
  // Unsigned copies keep the shifts below from dragging the sign bit along: a high byte of 0x80 or
  // more would otherwise come out negative.
  const auto bx = static_cast<std::uint16_t>(regs.bx);
  const auto cx = static_cast<std::uint16_t>(regs.cx);
  // With bx at 0x0826 the high byte reads as 8 and the low byte as 26, which gives 8.26.
  version = mouse_bcd(static_cast<std::uint8_t>(bx >> 8)) + mouse_bcd(static_cast<std::uint8_t>(bx & 0xFF)) / 100.0;
  type = static_cast<std::int16_t>(cx >> 8);
  interrupt_line = static_cast<std::int16_t>(cx & 0xFF);
}
