// Measuring and fitting text with DejaVu Sans's advance widths.
#include "chart/text.h"

#include <cmath>
#include <cstdint>

#include "io/utf8.h"

using io::append_utf8;
using io::kReplacementCharacter;
using io::utf8_decode;

namespace chart {
namespace {

// Measures are in font units, units_per_em of them to the em: a width at a font size is units *
// size / units_per_em, so 1767 units of 2048 at size 10 come to about 8.63.
struct FontMetrics {
  int units_per_em;
  int ascent, descent;
  // U+0000..U+00FF, then U+2026 and U+FFFD.
  int advance[258];
};
#include "chart/dejavu_widths.inc"

constexpr char32_t kReplacement = kReplacementCharacter;
constexpr std::string_view kEllipsis = "\u2026";

// The table's last two slots are found by position, 256 for U+2026 and 257 for U+FFFD, so the
// table and these indexes must change together.
int advance_units(const FontMetrics& font, char32_t cp) {
  if (cp < 256) return font.advance[cp];
  if (cp == 0x2026) return font.advance[256];
  if (cp == kReplacement) return font.advance[257];
  return font.units_per_em;
}

double char_width(char32_t cp, double size, bool bold) {
  const FontMetrics& font = bold ? kDejaVuSansBold : kDejaVuSans;
  return advance_units(font, cp) * size / font.units_per_em;
}

// Splits at blanks into words, each word no wider than max_width (a longer word is cut).
std::vector<std::string> words_within(std::string_view text, double max_width, double size,
                                      bool bold) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    std::string_view word = text.substr(start, i - start);
    while (!word.empty()) {
      // The longest start of the word that fits, at least one character.
      std::size_t cut = 0, k = 0;
      double width = 0;
      // utf8_decode moves k past a whole character, so cut stays on a character boundary. The
      // first character is taken however wide it is, or the outer loop would never end. With 20 of
      // room and M at 8.63, MMMMM is cut into MM, MM and M.
      while (k < word.size()) {
        width += char_width(utf8_decode(word, k), size, bold);
        if (cut > 0 && width > max_width) break;
        cut = k;
      }
      words.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
  }
  return words;
}

// Greedy lines of words joined by one blank, none wider than max_width.
std::vector<std::string> wrap(std::string_view text, double max_width, double size, bool bold) {
  std::vector<std::string> lines;
  for (std::string& word : words_within(text, max_width, size, bold)) {
    // Pieces of one cut word do not join up again here: a piece ended where the next character no
    // longer fitted, and the blank makes the join wider still.
    if (!lines.empty()) {
      std::string joined = lines.back() + " " + word;
      if (text_width(joined, size, bold) <= max_width) {
        lines.back() = std::move(joined);
        continue;
      }
    }
    lines.push_back(std::move(word));
  }
  return lines;
}

}  // namespace

std::string clean_text(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = utf8_decode(utf8, i);
    // These three lie below U+0020 too, so they must be picked out before the test for controls.
    if (cp == '\t' || cp == '\n' || cp == '\r') {
      cp = ' ';
    } else if (cp < 0x20) {
      cp = kReplacement;
    }
    append_utf8(out, cp);
  }
  return out;
}

// Adds whole font units and scales once at the end, so rounding does not build up with the length
// of the text.
double text_width(std::string_view utf8, double size, bool bold) {
  const FontMetrics& font = bold ? kDejaVuSansBold : kDejaVuSans;
  long units = 0;
  std::size_t i = 0;
  while (i < utf8.size()) units += advance_units(font, utf8_decode(utf8, i));
  return static_cast<double>(units) * size / font.units_per_em;
}

double font_ascent(double size) { return size * kDejaVuSans.ascent / kDejaVuSans.units_per_em; }
double font_descent(double size) { return size * kDejaVuSans.descent / kDejaVuSans.units_per_em; }

std::string shorten(std::string_view utf8, double max_width, double size, bool bold) {
  if (text_width(utf8, size, bold) <= max_width) return std::string(utf8);
  // The ellipsis is paid for first, so the kept start and the ellipsis together stay within
  // max_width. When no character fits beside it, the result is the ellipsis alone.
  double room = max_width - text_width(kEllipsis, size, bold);
  if (room < 0) return "";
  std::size_t cut = 0, i = 0;
  double width = 0;
  while (i < utf8.size()) {
    width += char_width(utf8_decode(utf8, i), size, bold);
    if (width > room) break;
    cut = i;
  }
  std::string out(utf8.substr(0, cut));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out + std::string(kEllipsis);
}

FittedText fit_text(std::string_view utf8, double max_width, double size, double min_size,
                    int max_lines, bool bold) {
  FittedText fitted;
  if (utf8.empty() || max_width <= 0 || max_lines < 1) return fitted;
  double full = text_width(utf8, size, bold);
  if (full <= max_width) return {{std::string(utf8)}, size};
  // A little smaller still reads as the same title.
  double shrunk = size * max_width / full * 0.999;
  // Width grows in proportion to size, and the 0.999 leaves room for rounding. At size 12 with
  // min_size 7 the limit is 9.6: a text 130 wide in 120 gets about 11.07 and stays on one line,
  // one 160 wide would need 8.99 and is wrapped instead.
  if (shrunk >= std::max(min_size, size * 0.8)) return {{std::string(utf8)}, shrunk};
  // From 12 down to 7 this tries 12, 10.8, 9.72, 8.75, 7.87 and 7.09; min_size itself is left to
  // the fallback below.
  for (double s = size; s >= min_size; s *= 0.9) {
    std::vector<std::string> lines = wrap(utf8, max_width, s, bold);
    if (static_cast<int>(lines.size()) <= max_lines) {
      fitted = {std::move(lines), s};
      break;
    }
  }
  if (fitted.lines.empty()) {
    std::vector<std::string> lines = wrap(utf8, max_width, min_size, bold);
    std::string rest;
    // Everything from the last allowed line on becomes one line: of five lines with max_lines 2,
    // the first stays and the other four are joined, for shorten to cut.
    for (std::size_t k = max_lines - 1; k < lines.size(); ++k) {
      rest += (rest.empty() ? "" : " ") + lines[k];
    }
    lines.resize(max_lines);
    lines.back() = rest;
    fitted = {std::move(lines), min_size};
  }
  // A line can still be too wide: one character wider than the room, or the rest of the
  // text in the last line.
  for (std::string& line : fitted.lines) line = shorten(line, max_width, fitted.size, bold);
  // Lines are empty here when max_width has no room even for the ellipsis, or when the text is
  // only blanks, so the result can have no lines.
  std::erase(fitted.lines, std::string());
  return fitted;
}

Box text_box(const Text& text) {
  double width = text_width(text.text, text.size, text.bold);
  double left = text.anchor == Anchor::start    ? 0
                : text.anchor == Anchor::middle ? -width / 2
                                                : -width;
  double corners[4][2] = {{left, -font_ascent(text.size)},
                          {left + width, -font_ascent(text.size)},
                          {left, font_descent(text.size)},
                          {left + width, font_descent(text.size)}};
  double turn = text.rotation * 3.14159265358979323846 / 180;
  double c = std::cos(turn), s = std::sin(turn);
  // Starts inside out, so that the first corner sets all four sides.
  Box box{1e300, 1e300, -1e300, -1e300};
  // Since y grows downwards, a positive turn is clockwise. At -90 degrees an offset (dx, dy)
  // becomes (dy, -dx), so a corner left of the anchor lands below it.
  for (auto& [dx, dy] : corners) {
    double x = text.at.x + dx * c - dy * s;
    double y = text.at.y + dx * s + dy * c;
    box.left = std::min(box.left, x);
    box.right = std::max(box.right, x);
    box.top = std::min(box.top, y);
    box.bottom = std::max(box.bottom, y);
  }
  return box;
}

}  // namespace chart
