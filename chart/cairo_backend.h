// The cairo back end: a scene drawn as a PNG image or a PDF page, texts in DejaVu Sans
// found through fontconfig.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "chart/scene.h"

namespace chart {

enum class CairoFormat { png, pdf };

// Takes the next bytes of the output; false when they could not be written.
using ByteSink = std::function<bool(std::string_view bytes)>;
// Takes a warning (one line, no line end) for the user.
using WarningSink = std::function<void(std::string_view warning)>;

// Draws the scene: a PNG of scene.width × scene.height pixels, or a PDF page of that many
// points. Warns when fontconfig finds no DejaVu Sans (another font is used then). False,
// with error set, when cairo fails or the sink refuses bytes.
bool draw_with_cairo(const Scene& scene, CairoFormat format, const ByteSink& sink,
                     const WarningSink& warn, std::string& error);

}  // namespace chart
