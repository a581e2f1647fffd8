/*
 * Builds small scenes and checks the string that svg_document returns. The checks look for exact
 * pieces of markup, so a change in attribute order, spacing or number format fails them just as
 * wrong geometry does. One test draws an item of each kind, the other the full circle, which takes
 * its own branch.
 */
#include "chart/svg.h"

#include <gtest/gtest.h>

namespace chart {
namespace {

TEST(Svg, WritesEachItemWithItsColoursAndEscapedText) {
  Scene s;
  s.width = 200;
  s.height = 100;
  s.title = "Bar <graph>";
  Paint red = Paint::of({0xAA, 0, 0});
  Stroke white{Paint::of({0xFF, 0xFF, 0xFF}), 1.5};
  // The numbers try the rounding too: 3.333 must come out as 3.33 and -0.001 as 0 without a sign.
  // The wedge is a quarter turn, from the top at 50,40 to the right at 60,50, so its large-arc
  // flag is 0.
  s.items = {
      Rect{1, 2, 3.333, 4, red, {}},
      Line{{0, 0}, {10, -0.001}, white},
      Polyline{{{1, 1}, {2, 2.5}}, white},
      Circle{{5, 5}, 2, red, white},
      Wedge{{50, 50}, 10, 0, 3.14159265358979323846 / 2, red, white},
      Text{{10, 20},
           "Sales & \"costs\" <'Q3'> caf\xC3\xA9",
           12,
           Anchor::middle,
           -90,
           true,
           true,
           {0, 0, 0xAA}},
  };
  std::string svg = svg_document(s);
  for (const char* part : {
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
           "width=\"200\" height=\"100\" viewBox=\"0 0 200 100\" "
           "font-family=\"DejaVu Sans, sans-serif\"",
           "<title>Bar &lt;graph&gt;</title>",
           "<rect x=\"1\" y=\"2\" width=\"3.33\" height=\"4\" fill=\"#AA0000\" stroke=\"none\"/>",
           "<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\" fill=\"none\" stroke=\"#FFFFFF\" "
           "stroke-width=\"1.5\"/>",
           "<polyline points=\"1,1 2,2.5\"",
           "<circle cx=\"5\" cy=\"5\" r=\"2\" fill=\"#AA0000\" stroke=\"#FFFFFF\"",
           "<path d=\"M 50 50 L 50 40 A 10 10 0 0 1 60 50 Z\"",
           "<text x=\"10\" y=\"20\" font-size=\"12\" fill=\"#0000AA\" text-anchor=\"middle\" "
           "font-weight=\"bold\" font-style=\"italic\" transform=\"rotate(-90 10 20)\">"
           "Sales &amp; &quot;costs&quot; &lt;&apos;Q3&apos;&gt; caf\xC3\xA9</text>",
       }) {
    // A piece may be found anywhere, so the order of the elements is not checked.
    EXPECT_NE(svg.find(part), std::string::npos) << part << "\n" << svg;
  }
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

TEST(Svg, AWholeCircleWedgeIsTwoArcs) {
  Scene s;
  // The path must start and end at 50,40 and pass through 50,60, the point half a turn on.
  s.items = {Wedge{{50, 50}, 10, 0, 2 * 3.14159265358979323846, Paint::of({}), {}}};
  EXPECT_NE(svg_document(s).find("d=\"M 50 40 A 10 10 0 1 1 50 60 A 10 10 0 1 1 50 40 Z\""),
            std::string::npos);
}

}  // namespace
}  // namespace chart
