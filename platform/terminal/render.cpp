#include "platform/terminal/render.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/terminal/render_scroll.h"
#include "platform/text/cp437.h"

namespace {

// ---- Colours

// The PC numbers its colours blue-green-red, ANSI red-green-blue: bits 0 and 2 trade places.
constexpr std::array<int, 8> kAnsiColor = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
  int r, g, b;
};

// The VGA text palette, by PC colour number (brown is the VGA's dark yellow).
constexpr std::array<Rgb, 16> kVgaPalette = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

constexpr int lightness(int pc_color) {
  const Rgb& c = kVgaPalette[static_cast<std::size_t>(pc_color)];
  return 30 * c.r + 59 * c.g + 11 * c.b;
}

// The SGR state of a cell as the terminal holds it. Colours are PC colour numbers (how they
// are sent depends on the terminal); -1 is the terminal's own default colour.
struct Style {
  std::int8_t fg = -1;
  std::int8_t bg = -1;
  bool bold = false;
  bool dim = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const Style&) const = default;
};

// Black and white: a coloured background shows lit (reverse video), bright text bold, and
// text lighter than its coloured background bold as well. So the dialer's list (grey on
// blue), a bar of grey on black and a bar of black on grey all look different. Dark grey
// on black, the boxes' shadow, shows faint.
Style mono_style(std::uint8_t attribute) {
  const int fg = attribute & 0x0F;
  const int bg = (attribute >> 4) & 0x07;
  Style style;
  style.reverse = bg != 0;
  style.dim = fg == 8 && bg == 0;
  style.bold = !style.dim && ((fg & 0x08) != 0 || (bg != 0 && lightness(fg) > lightness(bg)));
  style.blink = (attribute & 0x80) != 0;
  return style;
}

Style style_of(std::uint8_t attribute, bool mono, const TerminalCaps& caps) {
  if (mono || caps.color == TerminalCaps::Color::Mono) return mono_style(attribute);
  Style style;
  style.fg = static_cast<std::int8_t>(attribute & 0x0F);
  style.bg = static_cast<std::int8_t>((attribute >> 4) & 0x07);
  style.blink = (attribute & 0x80) != 0;
  if (caps.color == TerminalCaps::Color::Ansi8 && (style.fg & 0x08) != 0) {
    style.fg = static_cast<std::int8_t>(style.fg & 0x07);
    style.bold = true;
  }
  return style;
}

// ---- Characters without UTF-8

// Set on a narrow glyph that is a character of the DEC special graphics set.
constexpr char32_t kDecGraphics = 0x100;

// ASCII stand-ins for the glyphs of 0x00-0x1F and 0x80-0xFF.
constexpr std::string_view kAsciiLow = " oo*****#o#mfdd*><|!PS_|^v><L-^v";
constexpr std::string_view kAsciiHigh =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    "###|+++++++|++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFOOd8fen"
    "=+><||/~o..vn2# ";
static_assert(kAsciiLow.size() == 0x20 && kAsciiHigh.size() == 0x80);

struct DecStandIn {
  std::uint8_t byte;
  char dec;
};

// Box drawing through DEC line drawing (single lines stand in for double ones), and the
// few other CP437 glyphs that the DEC set has: shades, degree, plus-minus, pi, pound...
constexpr auto kDecStandIns = std::to_array<DecStandIn>({
    {0x04, '`'}, {0x07, '~'}, {0x9C, '}'}, {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'}, {0xB3, 'x'}, {0xB4, 'u'}, {0xB5, 'u'},
    {0xB6, 'u'}, {0xB7, 'k'}, {0xB8, 'k'}, {0xB9, 'u'}, {0xBA, 'x'}, {0xBB, 'k'}, {0xBC, 'j'}, {0xBD, 'j'}, {0xBE, 'j'},
    {0xBF, 'k'}, {0xC0, 'm'}, {0xC1, 'v'}, {0xC2, 'w'}, {0xC3, 't'}, {0xC4, 'q'}, {0xC5, 'n'}, {0xC6, 't'}, {0xC7, 't'},
    {0xC8, 'm'}, {0xC9, 'l'}, {0xCA, 'v'}, {0xCB, 'w'}, {0xCC, 't'}, {0xCD, 'q'}, {0xCE, 'n'}, {0xCF, 'v'}, {0xD0, 'v'},
    {0xD1, 'w'}, {0xD2, 'w'}, {0xD3, 'm'}, {0xD4, 'm'}, {0xD5, 'l'}, {0xD6, 'l'}, {0xD7, 'n'}, {0xD8, 'n'}, {0xD9, 'j'},
    {0xDA, 'l'}, {0xE3, '{'}, {0xF1, 'g'}, {0xF2, 'z'}, {0xF3, 'y'}, {0xF8, 'f'}, {0xF9, '~'}, {0xFA, '~'},
});

constexpr std::array<char32_t, 256> make_narrow_glyphs() {
  std::array<char32_t, 256> glyphs{};
  for (std::size_t byte = 0; byte < glyphs.size(); ++byte) {
    if (byte < 0x20) glyphs[byte] = static_cast<unsigned char>(kAsciiLow[byte]);
    else if (byte < 0x7F) glyphs[byte] = static_cast<char32_t>(byte);
    else if (byte == 0x7F) glyphs[byte] = U'^';
    else glyphs[byte] = static_cast<unsigned char>(kAsciiHigh[byte - 0x80]);
  }
  for (const DecStandIn& stand_in : kDecStandIns)
    glyphs[stand_in.byte] = kDecGraphics | static_cast<unsigned char>(stand_in.dec);
  return glyphs;
}
constexpr std::array<char32_t, 256> kNarrowGlyphs = make_narrow_glyphs();

// ---- What a cell looks like on the terminal

struct Look {
  char32_t glyph = U' ';
  Style style;
};

bool is_blank(const Look& look) { return look.glyph == U' '; }

// Whether two cells look alike: a blank shows only its background.
bool looks_same(const Look& a, const Look& b) {
  if (a.glyph != b.glyph) return false;
  if (is_blank(a)) return a.style.bg == b.style.bg && a.style.reverse == b.style.reverse;
  return a.style == b.style;
}

using RowLooks = std::array<Look, kScreenColumns>;

// The glyph of each byte on a UTF-8 terminal, looked up once rather than for every cell.
const std::array<char32_t, 256>& unicode_glyphs() {
  static const std::array<char32_t, 256> glyphs = [] {
    std::array<char32_t, 256> table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte)
      table[byte] = cp437_to_unicode(static_cast<std::uint8_t>(byte));
    return table;
  }();
  return glyphs;
}

// The styles of the 256 attributes, worked out again only when the frame's colours or the
// terminal's change, rather than for every cell of every frame.
const std::array<Style, 256>& styles_for(bool mono, const TerminalCaps& caps) {
  struct Styles {
    bool made = false;
    bool mono = false;
    TerminalCaps::Color color{};
    std::array<Style, 256> of;
  };
  static Styles styles;
  if (!styles.made || styles.mono != mono || styles.color != caps.color) {
    for (std::size_t attribute = 0; attribute < styles.of.size(); ++attribute)
      styles.of[attribute] = style_of(static_cast<std::uint8_t>(attribute), mono, caps);
    styles.made = true;
    styles.mono = mono;
    styles.color = caps.color;
  }
  return styles.of;
}

// Puts in a row of the frame as the terminal should show it; without a frame, a cleared row.
void put_row_looks(RowLooks& looks, const Frame* frame, int row, const TerminalCaps& caps) {
  if (frame == nullptr) {
    looks.fill(Look{});
    return;
  }
  const std::array<char32_t, 256>& glyphs = caps.utf8 ? unicode_glyphs() : kNarrowGlyphs;
  const std::array<Style, 256>& styles = styles_for(frame->mono, caps);
  const std::uint8_t* cells = &frame->cells[static_cast<std::size_t>((row - 1) * kScreenColumns * 2)];
  for (Look& look : looks) {
    look.glyph = glyphs[cells[0]];
    look.style = styles[cells[1]];
    cells += 2;
  }
}

// ---- Writing

struct Writer {
  const TerminalCaps* caps;
  std::string* out;
  Style style{};     // SGR in force: every frame starts and ends with the default
  bool dec = false;  // G0 holds the DEC special graphics
  int row = 0;       // where the cursor is; 0 when not known
  int column = 0;
  bool moved = false;  // the cursor was sent somewhere, not only carried along by text
};

void append_number(std::string& out, int n) { out += std::to_string(n); }

void move_to(Writer& w, int row, int column) {
  if (w.row == row && w.column == column) return;
  w.moved = true;
  std::string& out = *w.out;
  out += "\x1b[";
  if (w.row == row && w.column != 0 && column > w.column) {
    if (column - w.column > 1) append_number(out, column - w.column);
    out += 'C';
  } else {
    if (row != 1 || column != 1) append_number(out, row);
    if (column != 1) {
      out += ';';
      append_number(out, column);
    }
    out += 'H';
  }
  w.row = row;
  w.column = column;
}

void append_color(std::string& out, int pc_color, bool background, TerminalCaps::Color color) {
  if (color == TerminalCaps::Color::TrueColor) {
    const Rgb& c = kVgaPalette[static_cast<std::size_t>(pc_color)];
    out += background ? "48;2;" : "38;2;";
    out += std::to_string(c.r) + ';' + std::to_string(c.g) + ';' + std::to_string(c.b);
    return;
  }
  int code = (background ? 40 : 30) + kAnsiColor[static_cast<std::size_t>(pc_color & 7)];
  if ((pc_color & 8) != 0) code += 60;
  append_number(out, code);
}

// Only what differs from the SGR in force; what must be turned off goes by a reset first.
void set_style(Writer& w, const Style& to) {
  const Style& from = w.style;
  if (from == to) return;
  const bool reset = (from.bold && !to.bold) || (from.dim && !to.dim) || (from.blink && !to.blink) ||
                     (from.reverse && !to.reverse) || (from.fg >= 0 && to.fg < 0) || (from.bg >= 0 && to.bg < 0);
  const Style base = reset ? Style{} : from;
  std::string params = reset ? "0;" : "";
  if (to.bold && !base.bold) params += "1;";
  if (to.dim && !base.dim) params += "2;";
  if (to.blink && !base.blink) params += "5;";
  if (to.reverse && !base.reverse) params += "7;";
  if (to.fg >= 0 && to.fg != base.fg) {
    append_color(params, to.fg, false, w.caps->color);
    params += ';';
  }
  if (to.bg >= 0 && to.bg != base.bg) {
    append_color(params, to.bg, true, w.caps->color);
    params += ';';
  }
  params.pop_back();
  *w.out += "\x1b[" + params + 'm';
  w.style = to;
}

// A blank needs only the right background; keep the SGR in force when it has it.
void set_style_for(Writer& w, const Look& look) {
  if (is_blank(look) && w.style.bg == look.style.bg && w.style.reverse == look.style.reverse) return;
  set_style(w, look.style);
}

void put_glyph(Writer& w, char32_t glyph) {
  if (w.caps->utf8) {
    if (glyph < 0x80) *w.out += static_cast<char>(glyph);
    else utf8_append(*w.out, glyph);
  } else {
    const bool dec = (glyph & kDecGraphics) != 0;
    if (dec != w.dec) *w.out += dec ? "\x1b(0" : "\x1b(B";
    w.dec = dec;
    *w.out += static_cast<char>(glyph & 0x7F);
  }
  // Autowrap is off: after column 80 terminals disagree on where the cursor stands.
  w.column = w.column < kScreenColumns ? w.column + 1 : 0;
}

void draw(Writer& w, const Look& look) {
  set_style_for(w, look);
  put_glyph(w, look.glyph);
}

// Can the cell be written as it is, without a change of SGR or character set?
bool drawable_as_is(const Writer& w, const Look& look) {
  const bool single_byte = w.caps->utf8 ? look.glyph < 0x80 : ((look.glyph & kDecGraphics) != 0) == w.dec;
  const bool same_style =
      is_blank(look) ? w.style.bg == look.style.bg && w.style.reverse == look.style.reverse : w.style == look.style;
  return single_byte && same_style;
}

// Up to three unchanged cells are rewritten rather than skipped: a cursor move costs as much.
constexpr int kRewriteGapMax = 3;

void skip_to(Writer& w, const RowLooks& after, int row, int column) {
  const int gap = column - w.column;
  if (w.row == row && w.column != 0 && gap > 0 && gap <= kRewriteGapMax) {
    const auto first = after.begin() + (w.column - 1);
    if (std::all_of(first, first + gap, [&](const Look& look) { return drawable_as_is(w, look); }))
      for (auto it = first; it != first + gap; ++it) put_glyph(w, it->glyph);
  }
  move_to(w, row, column);
}

// ---- Erasing runs of blanks

// CSI X and CSI K leave erased cells in the current background but never in reverse video;
// without back-colour erase (GNU screen) only in the default background.
bool erasable(const Writer& w, const Look& look) {
  return is_blank(look) && !look.style.reverse && (w.caps->erase_keeps_background || look.style.bg < 0);
}

struct BlankRun {
  int length;   // cells from the start on that look like it
  int changed;  // of those, up to and including the last one that changed
};

BlankRun blank_run(const RowLooks& before, const RowLooks& after, int column) {
  const Look& first = after[static_cast<std::size_t>(column - 1)];
  int end = column;
  int last_changed = column;
  for (; end <= kScreenColumns && looks_same(after[static_cast<std::size_t>(end - 1)], first); ++end)
    if (!looks_same(before[static_cast<std::size_t>(end - 1)], after[static_cast<std::size_t>(end - 1)]))
      last_changed = end;
  return {end - column, last_changed - column + 1};
}

int digits(int n) { return n >= 10 ? 2 : 1; }

// CSI n X costs 3 + digits; in the middle of a row, the cursor must then also move past.
bool worth_erasing(int count, bool to_row_end) {
  const int cost = 3 + digits(count);
  return count > (to_row_end ? cost : 2 * cost);
}

void erase(Writer& w, const RowLooks& after, int row, int column, const Look& look, std::string_view sequence) {
  skip_to(w, after, row, column);
  set_style_for(w, look);
  *w.out += sequence;
}

// Returns the last column the row is done with.
int render_change(Writer& w, const RowLooks& before, const RowLooks& after, int row, int column) {
  const Look& look = after[static_cast<std::size_t>(column - 1)];
  if (erasable(w, look)) {
    const BlankRun run = blank_run(before, after, column);
    const bool to_row_end = column + run.length > kScreenColumns;
    if (to_row_end && w.caps->columns == kScreenColumns) {
      erase(w, after, row, column, look, "\x1b[K");
      return kScreenColumns;
    }
    const int count = to_row_end ? run.length : run.changed;
    if (worth_erasing(count, to_row_end)) {
      erase(w, after, row, column, look, "\x1b[" + std::to_string(count) + 'X');
      return column + count - 1;
    }
  }
  skip_to(w, after, row, column);
  draw(w, look);
  return column;
}

void render_row(Writer& w, const RowLooks& before, const RowLooks& after, int row) {
  for (int column = 1; column <= kScreenColumns; ++column)
    if (!looks_same(before[static_cast<std::size_t>(column - 1)], after[static_cast<std::size_t>(column - 1)]))
      column = render_change(w, before, after, row, column);
}

using ScreenLooks = std::array<RowLooks, kScreenRows>;

// Rows whose cells are the same in both frames look the same: a frame after a key changes
// a few rows, and working out the looks of the others would be most of its cost.
using RowsAlike = std::array<bool, kScreenRows>;

RowsAlike rows_alike(const Frame* shown, const Frame& next) {
  RowsAlike alike{};
  if (shown == nullptr || shown->mono != next.mono) return alike;
  constexpr std::size_t kRowBytes = kScreenColumns * 2;
  for (std::size_t row = 0; row < alike.size(); ++row)
    alike[row] = std::memcmp(&shown->cells[row * kRowBytes], &next.cells[row * kRowBytes], kRowBytes) == 0;
  return alike;
}

// Puts in the looks of the rows that `skip` does not name.
void fill_looks(ScreenLooks& looks, const Frame* frame, const TerminalCaps& caps, const RowsAlike& skip) {
  for (int row = 1; row <= kScreenRows; ++row) {
    const auto at = static_cast<std::size_t>(row - 1);
    if (!skip[at]) put_row_looks(looks[at], frame, row, caps);
  }
}

RowsAlike all_but(const RowsAlike& alike) {
  RowsAlike others;
  for (std::size_t row = 0; row < alike.size(); ++row) others[row] = !alike[row];
  return others;
}

// Every changed cell, and the SGR and character set back to the defaults at the end.
void render_rows(Writer& w, const ScreenLooks& before, const ScreenLooks& after, const RowsAlike& alike = {}) {
  for (int row = 1; row <= kScreenRows; ++row)
    if (!alike[static_cast<std::size_t>(row - 1)])
      render_row(w, before[static_cast<std::size_t>(row - 1)], after[static_cast<std::size_t>(row - 1)], row);
  set_style(w, Style{});
  if (w.dec) *w.out += "\x1b(B";
  w.dec = false;
}

// ---- Moving a band of rows

// Deletes (M) or inserts (L) lines at the cursor; the cursor's place afterwards differs
// between terminals, so it is taken as unknown.
void change_lines(Writer& w, int row, int count, char what) {
  move_to(w, row, 1);
  if (w.caps->line_counts) {
    *w.out += "\x1b[" + std::to_string(count) + what;
  } else {
    for (int k = 0; k < count; ++k) *w.out += std::string("\x1b[") + what;
  }
  w.row = w.column = 0;
}

// The terminal moves the band itself; the rows that come in are blank in the default colours.
void move_band(Writer& w, const BandShift& shift) {
  set_style(w, Style{});
  const int count = std::abs(shift.rows);
  std::string& out = *w.out;
  if (w.caps->scroll_region) {
    out += "\x1b[" + std::to_string(shift.top) + ';' + std::to_string(shift.bottom) + 'r';
    w.row = w.column = 0;  // setting the region moves the cursor home
    move_to(w, shift.rows > 0 ? shift.bottom : shift.top, 1);
    for (int k = 0; k < count; ++k) out += shift.rows > 0 ? "\n" : "\x1bM";
    out += "\x1b[r";
    w.row = w.column = 0;
  } else if (shift.rows > 0) {
    // Without a region, lines deleted at one end of the band and inserted at the other put
    // the rows below it back where they were.
    change_lines(w, shift.top, count, 'M');
    change_lines(w, shift.bottom - count + 1, count, 'L');
  } else {
    change_lines(w, shift.bottom - count + 1, count, 'M');
    change_lines(w, shift.top, count, 'L');
  }
}

// ---- Cursor

enum class CursorLook : std::uint8_t { Hidden, Underline, Block };

// High byte first scan line, low byte last, of an 8-line cell; kCursorHidden hides it.
CursorLook cursor_look(std::uint16_t shape) {
  const int start = (shape >> 8) & 0x1F;
  const int end = shape & 0x1F;
  if ((shape & kCursorHidden) != 0 || start > end) return CursorLook::Hidden;
  return start >= 4 ? CursorLook::Underline : CursorLook::Block;
}

void place_cursor(Writer& w, const Frame* shown, const Frame& next, bool hidden_now) {
  const CursorLook before = shown != nullptr ? cursor_look(shown->cursor_shape) : CursorLook::Hidden;
  const CursorLook after = cursor_look(next.cursor_shape);
  if (after == CursorLook::Hidden) {
    if (!hidden_now) *w.out += "\x1b[?25l";
    return;
  }
  if (after != before) *w.out += after == CursorLook::Underline ? "\x1b[3 q" : "\x1b[1 q";
  move_to(w, std::clamp(next.cursor_row, 1, kScreenRows), std::clamp(next.cursor_column, 1, kScreenColumns));
  if (hidden_now) *w.out += "\x1b[?25h";
}

}  // namespace

void render_frame(const Frame* shown, const Frame& next, const TerminalCaps& caps, std::string& out) {
  std::string body;
  Writer w{&caps, &body};
  const bool cursor_was_visible = shown != nullptr && cursor_look(shown->cursor_shape) != CursorLook::Hidden;
  if (shown == nullptr) {
    w.row = w.column = 1;  // where the clear below leaves it
  } else if (cursor_was_visible) {
    w.row = std::clamp(shown->cursor_row, 1, kScreenRows);
    w.column = std::clamp(shown->cursor_column, 1, kScreenColumns);
  }
  const RowsAlike alike = rows_alike(shown, next);
  // Kept from frame to frame, so that a frame does not clear 48 KB first. Only the rows not
  // alike are put in; the others hold what an earlier frame left, and nothing reads them
  // until they are put in as well.
  static ScreenLooks before;
  static ScreenLooks after;
  fill_looks(before, shown, caps, alike);
  fill_looks(after, &next, caps, alike);
  const Writer start = w;
  render_rows(w, before, after, alike);
  // A frame that is the last one moved by whole rows (a list scrolled by a line) goes out as
  // the terminal's own scrolling and the rows that came in, where that is shorter.
  if (shown != nullptr && (caps.scroll_region || caps.delete_insert_line)) {
    if (const BandShift shift = find_band_shift(*shown, next); shift.rows != 0) {
      std::string moved_body;
      Writer moved = start;
      moved.out = &moved_body;
      move_band(moved, shift);
      // The rows alike move too: their looks are needed now.
      fill_looks(before, shown, caps, all_but(alike));
      fill_looks(after, &next, caps, all_but(alike));
      apply_band_shift(before, shift, RowLooks{});
      render_rows(moved, before, after);
      if (moved_body.size() < body.size()) {
        body = std::move(moved_body);
        w = moved;
        w.out = &body;
      }
    }
  }

  if (shown == nullptr) {
    out += "\x1b[?25l\x1b[0m";
    if (!caps.utf8) out += "\x1b(B";
    out += "\x1b[H\x1b[2J";
  }
  // No cursor flickering across the screen while cells are written; text written where the
  // cursor stands (a character typed) only carries it along, as typing does.
  const bool hide = cursor_was_visible && !body.empty() && w.moved;
  if (hide) out += "\x1b[?25l";
  out += body;
  w.out = &out;
  place_cursor(w, shown, next, !cursor_was_visible || hide);
}
