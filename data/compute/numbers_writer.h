// Writing a graph's numbers as CSV or JSON into a buffered writer: the grouped types and
// the pie chart once the rows are read, scatter and regression points as they come.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/compute/graph_numbers.h"
#include "io/buffered_writer.h"

namespace data {

enum class NumbersFormat { kCsv, kJson };

// The writer of one format. The text goes to out as it is made, and out writes it in
// large pieces that end with a point, a slice, a category or a value. What out has not
// written by finish() is left in it for the caller to flush (or, when the rows fail, to
// discard).
class NumbersWriter {
 public:
  explicit NumbersWriter(io::BufferedWriter& out) : out_(out) {}
  virtual ~NumbersWriter() = default;
  NumbersWriter(const NumbersWriter&) = delete;
  NumbersWriter& operator=(const NumbersWriter&) = delete;

  // Before the first point, once the kind and series are known (after compiling).
  void begin(const GraphNumbers& numbers);
  virtual void point(const Point& p) = 0;
  // After the rows are read, with the completed numbers.
  void finish(const GraphNumbers& numbers);

 protected:
  // The heading of the points, for scatter and regression graphs.
  virtual void begin_points(const GraphNumbers& numbers) = 0;
  // What follows the points: the end of them, and the fits when with_fits.
  virtual void finish_points(const GraphNumbers& numbers, bool with_fits) = 0;
  virtual void finish_slices(const GraphNumbers& numbers) = 0;
  virtual void finish_grouped(const GraphNumbers& numbers) = 0;

  void put(std::string_view text) { out_.append(text); }
  void put_number(double n);
  // A point's x: its number, or its date as DATE shows it.
  void put_x(const Point& p);
  // After each point, slice, category or value: out may write what it holds.
  void end_piece() { out_.flush_when_full(); }

  io::BufferedWriter& out_;
};

// How a text of the table is shown (a terminal's escaping), or null for its bytes as they are.
using TextShown = std::string (*)(std::string_view text);

// The writer of the format, writing to out; CSV's texts (names, labels) pass through shown
// first when it is given.
std::unique_ptr<NumbersWriter> numbers_writer(NumbersFormat format, io::BufferedWriter& out,
                                              TextShown shown = nullptr);

// A CSV field: quoted, with its quotes doubled, when it holds a comma, a quote, a CR or an
// LF; otherwise as it is.
std::string csv_field(std::string_view text);

}  // namespace data
