// The SVG picture of `grf preview`: the form drawn as a graph of its type, with made-up
// sample values, in the form's colours.
#pragma once

#include <string>
#include <vector>

#include "form/graph_form.h"

namespace grf {

struct Preview {
  std::string svg;
  // One line for each colour outside 0..15 that had to be drawn in a stand-in colour;
  // the picture carries the same notes.
  std::vector<std::string> notes;
};

// The picture of a valid record (graph type 1..6), drawn like `grf render` draws data but
// from sample numbers, and marked as such. The background is the background colour; the
// frame, titles, axes and legend text are the border-and-text colour; series or slices
// take their series colours. A colour outside 0..15 is drawn as that field's colour in a
// new form. Texts are written as XML text, each byte as the code point of its value.
Preview preview_svg(const form::GraphForm& record);

}  // namespace grf
