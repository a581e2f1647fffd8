// How each kind of graph adds up its rows once the form's expressions have given their
// values: sums per category and series (bar, line, step), points and their fits (scatter,
// regression), or pie slices. Each keeps only what it adds up, never the rows, and reports
// nothing about the rows' missing values, which the computation counts for every kind alike.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/graph_numbers.h"
#include "data/value.h"

namespace data {

class Accumulator {
 public:
  virtual ~Accumulator() = default;

  // The row's x as this kind takes it: as it stands, or converted to a number (missing
  // when it is none).
  virtual Value x_value(const Value& x) const { return x; }

  // One row whose x has a value: each series' value, nothing where it has none, and for a
  // pie whether the row explodes its slice.
  virtual void add(const Value& x, std::span<const std::optional<double>> y, bool exploded) = 0;

  // How many categories or slices the rows added so far give; 0 for points.
  virtual std::size_t categories() const { return 0; }

  // Adds what other, an accumulator of the same kind over the rows that follow this one's,
  // added up: the same as adding its rows here, so a table read in chunks gives the same
  // numbers as one read at once.
  virtual void merge(Accumulator& other) = 0;

  // Puts what was added into numbers once every row is in. A sum that is not a finite
  // number is a gap (a pie slice left out), with a warning. Warnings go to warn; with
  // strict a warning is the problem instead, and the result is false.
  virtual bool finish(GraphNumbers& numbers, bool strict,
                      const std::function<void(std::string_view)>& warn, std::string& problem) = 0;
};

// The accumulator for a kind of graph over the given number of series (a pie has one, its
// size). has_x: the rows have an X expression (without one each row is numbered, and the
// numbers are its categories). Points go to on_point as they are added. names: each
// series as warnings name it ("y1 expression \"A\""); left out, "y1", "y2"...
std::unique_ptr<Accumulator> make_accumulator(Accumulation accumulation, std::size_t series,
                                              bool has_x,
                                              std::function<void(const Point&)> on_point,
                                              std::vector<std::string> names = {});

}  // namespace data
