#pragma once
// A small model of an xterm-like terminal of 25 rows: it replays the bytes a renderer wrote
// (CUP, CUF, SGR, ECH, EL, ED, the DEC line-drawing set, cursor visibility and style) and
// shows what the terminal would. Autowrap is off, as the programs set it. Anything it does not
// know, a control byte or a byte above 0x7F without UTF-8, is noted in problems(): a renderer
// must not rely on what a real terminal might do with it.
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kReplayRgb = 0x1000000;  // colour flag: the low 24 bits are r, g, b

struct ReplayCell {
  char32_t ch = U' ';
  int fg = -1;  // -1 default, 0-15 ANSI index (8-15 from 90-97), or kReplayRgb | rgb
  int bg = -1;
  bool bold = false, dim = false, blink = false, reverse = false;
};

class ReplayTerminal {
 public:
  static constexpr int kRows = 25;
  // `back_colour_erase`: erased cells take the current background; `utf8`: bytes above 0x7F
  // are UTF-8 (otherwise they are a fault).
  ReplayTerminal(int columns, bool back_colour_erase, bool utf8);

  void feed(std::string_view bytes);
  // What went wrong since the last call: unknown sequences, stray bytes, bad UTF-8.
  std::vector<std::string> take_problems();

  const ReplayCell& at(int row, int column) const;
  int columns() const { return columns_; }

  int row = 1, column = 1;
  bool cursor_visible = true;
  int cursor_style = -1;   // DECSCUSR parameter
  bool dec = false;        // the DEC line-drawing set is selected
  bool saw_color = false;  // any SGR colour parameter
  bool saw_erase = false;  // CSI X or CSI K

 private:
  ReplayCell& cell(int r, int c);
  void print(char32_t ch);
  void erase(int r, int from, int to);
  std::size_t escape(std::string_view bytes, std::size_t pos);
  std::vector<int> numbers(std::string_view params);
  void csi(std::string_view params, char final);
  void sgr(const std::vector<int>& n);
  void problem(std::string text) { problems_.push_back(std::move(text)); }

  int columns_;
  bool bce_;
  bool utf8_;
  std::vector<ReplayCell> cells_;
  ReplayCell pen_;
  std::vector<std::string> problems_;
};
