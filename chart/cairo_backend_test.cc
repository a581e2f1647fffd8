/*
 * Draws a small bar chart through layout and draw_with_cairo, gathers the bytes in memory and
 * checks the headers, the size and the error text, not the pixels.
 */
#include "chart/cairo_backend.h"

#include <gtest/gtest.h>

#include "chart/layout.h"

namespace chart {
namespace {

Scene sample_scene(int width, int height) {
  ChartInput in;
  in.kind = Kind::bar;
  in.width = width;
  in.height = height;
  in.page_title = "Sales";
  in.categories = {"North", "South"};
  in.series = {{"AMOUNT", {3, 4}}};
  in.colors = {{0, 0xAA, 0}};
  in.border_text = {0xFF, 0xFF, 0xFF};
  return layout(in);
}

std::uint32_t big_endian(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  // The cast keeps bytes from 0x80 up from being sign-extended over the higher bits. Bytes 00 00
  // 01 41 give 1 << 8 | 0x41 = 321.
  for (int k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(s[at + k]);
  return v;
}

TEST(Cairo, PngAndPdfStartWithTheirSignaturesAtTheAskedSize) {
  std::vector<std::string> warnings;
  auto warn = [&](std::string_view w) { warnings.emplace_back(w); };
  std::string png, pdf, error;
  ASSERT_TRUE(draw_with_cairo(
      sample_scene(321, 123), CairoFormat::png,
      [&](std::string_view b) { return png.append(b), true; }, warn, error))
      << error;
  // Signature (8 bytes), chunk length (4), chunk type (4), width (4) and height (4) make 24, so
  // the reads below stay inside the string.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(big_endian(png, 16), 321u);
  EXPECT_EQ(big_endian(png, 20), 123u);

  ASSERT_TRUE(draw_with_cairo(
      sample_scene(400, 300), CairoFormat::pdf,
      [&](std::string_view b) { return pdf.append(b), true; }, warn, error))
      << error;
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  // Matches cairo's exact spacing, and needs the page dictionary to be uncompressed.
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 400 300 ]"), std::string::npos);
  EXPECT_TRUE(warnings.empty()) << warnings.front();  // the font is installed here
}

TEST(Cairo, AFailingSinkIsAnError) {
  for (CairoFormat f : {CairoFormat::png, CairoFormat::pdf}) {
    // Fresh for each format, so the PDF pass cannot succeed on the PNG's message.
    std::string error;
    EXPECT_FALSE(draw_with_cairo(
        sample_scene(200, 100), f, [](std::string_view) { return false; }, [](std::string_view) {},
        error));
    EXPECT_EQ(error, "cannot write the picture");
  }
}

}  // namespace
}  // namespace chart
