// The sixteen colours of a form as RGB: the standard PC text palette.
#pragma once

#include <string_view>

// "#RRGGBB" of colour 0..15; empty for any other number.
std::string_view palette_rgb(int color);
