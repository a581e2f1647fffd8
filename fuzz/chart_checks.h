// What must hold for a chart laid out from arbitrary input: every text inside the frame,
// every coordinate a finite number, every text clean.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace chart {

// Builds a chart input from the bytes (kind, size, texts, numbers, points, slices, fits),
// lays it out and writes it as SVG. Returns what went wrong, or empty.
std::string check_chart_layout(const std::uint8_t* data, std::size_t size);

}  // namespace chart
