// The PC text palette, in colour-number order.
#include "grf/palette.h"

namespace {

constexpr std::string_view kPalette[16] = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

}  // namespace

std::string_view palette_rgb(int color) {
  return color >= 0 && color < 16 ? kPalette[color] : std::string_view();
}
