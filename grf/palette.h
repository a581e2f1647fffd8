// The sixteen colours of a form as RGB: the standard PC text palette.
#pragma once

#include <optional>

#include "chart/chart_input.h"

namespace grf {

// The RGB of colour 0..15; nothing for any other number.
std::optional<chart::Rgb> palette_rgb(int color);

}  // namespace grf
