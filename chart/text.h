// Text as the layout sees it: UTF-8 cleaned for drawing, measured with the advance widths
// of DejaVu Sans, shortened with an ellipsis or wrapped to fit a width.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "chart/scene.h"

namespace chart {

// The text with each byte that is not part of valid UTF-8, and each control character
// below U+0020 (which XML cannot carry), as U+FFFD; a tab, CR or LF becomes a space.
std::string clean_text(std::string_view utf8);

// The advance width of clean text at the font size, in DejaVu Sans (Bold). A character the
// font table does not hold counts as one em, so the estimate errs on the wide side.
double text_width(std::string_view utf8, double size, bool bold = false);
// How far the font reaches above and below the baseline at the size.
double font_ascent(double size);
double font_descent(double size);

// The text itself when it fits max_width; otherwise its longest start that fits with "…"
// after it; empty when not even that fits.
std::string shorten(std::string_view utf8, double max_width, double size, bool bold = false);

struct FittedText {
  std::vector<std::string> lines;
  double size = 0;
};
// The text in at most max_lines lines no wider than max_width: at its size if it fits,
// else shrunk (down to min_size), else wrapped at blanks (or inside a word too long for a
// line), and as a last resort with the end shortened. No lines for an empty text.
FittedText fit_text(std::string_view utf8, double max_width, double size, double min_size,
                    int max_lines, bool bold = false);

struct Box {
  double left, top, right, bottom;
};
// The box a text covers: its advance width by the font's ascent and descent, turned.
Box text_box(const Text& text);

}  // namespace chart
