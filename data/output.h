// Writing a graph's numbers as CSV or JSON, through a callback: the grouped types and the
// pie chart once the rows are read, scatter and regression points as they come.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "data/graph_numbers.h"

enum class OutputFormat { kCsv, kJson };

class NumbersWriter {
 public:
  using Write = std::function<void(std::string_view)>;

  // The writer hands its text to write in large pieces, and all of it by finish().
  NumbersWriter(OutputFormat format, Write write) : format_(format), write_(std::move(write)) {}

  // Before the first point, once the kind and series are known (after compiling).
  void begin(const GraphNumbers& numbers);
  void point(const Point& p);
  // After the rows are read, with the completed numbers.
  void finish(const GraphNumbers& numbers);

 private:
  void put_number(double n);
  void put_optional(const std::optional<double>& n);
  void put_text(std::string_view text);
  void maybe_flush();

  OutputFormat format_;
  Write write_;
  std::string buffer_;
  bool first_point_ = true;
};

// A CSV field: quoted, with its quotes doubled, when it holds a comma, a quote, a CR or an
// LF; otherwise as it is.
std::string csv_field(std::string_view text);
