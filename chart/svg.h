// The SVG back end: a scene written out as an SVG document, texts as SVG text.
#pragma once

#include <string>
#include <string_view>

#include "chart/scene.h"

namespace chart {

// The SVG document of the scene; texts name font-family "DejaVu Sans, sans-serif".
std::string svg_document(const Scene& scene);

// Text escaped for XML character data and attribute values.
std::string xml_escape(std::string_view utf8);

}  // namespace chart
