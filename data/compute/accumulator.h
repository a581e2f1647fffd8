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

#include "data/compute/aggregate_cells.h"
#include "data/compute/graph_numbers.h"
#include "data/lang/expression.h"
#include "data/value.h"

namespace data {

class Accumulator {
 public:
  virtual ~Accumulator() = default;

  // The row's x as this kind takes it: as it stands, or converted to a number (missing
  // when it is none).
  virtual Value x_value(const Value& x) const { return x; }

  // One row whose x has a value: each term's value (see SeriesPlan), nothing where it has
  // none, and for a pie whether the row explodes its slice (when its explode expression
  // has no aggregate).
  virtual void add(const Value& x, std::span<const std::optional<double>> y, bool exploded) = 0;

  // What the database decided for a pie's slice: whether it goes to Other, and whether it
  // is exploded (for a slice in Other, whether Other is).
  struct Decided {
    bool exploded = false;
    bool other = false;
  };

  // Rows that were added up elsewhere (a database's GROUP BY), in the order their
  // categories or slices go: their x, their terms' aggregates (cells' category from, laid
  // out as add() takes the terms) and for a pie what was decided for its slice, which
  // finish() then takes as it stands. The same as adding the rows one by one; for the
  // grouped kinds and the pie only.
  virtual void add_group(const Value& x, const AggregateCells& cells, std::size_t from,
                         Decided decided) {
    (void)x, (void)cells, (void)from, (void)decided;
  }

  // How many categories or slices the rows added so far give; 0 for points.
  virtual std::size_t categories() const { return 0; }

  // Adds what other, an accumulator of the same kind over the rows that follow this one's,
  // added up: the same as adding its rows here, so a table read in chunks gives the same
  // numbers as one read at once.
  virtual void merge(Accumulator& other) = 0;

  // From here on, categories and slices that are texts are put in ascending byte order of
  // their text rather than in the order they first appear: for rows that come in no order.
  void sort_texts() { sort_texts_ = true; }

  // Puts what was added into numbers once every row is in. A sum that is not a finite
  // number, or a value over aggregates that cannot be computed, is a gap (a pie slice left
  // out), with a warning; a value that is a gap by intent (NULL, an aggregate of no value)
  // is one without. Warnings go to warn; with strict a warning is the problem instead, and
  // the result is false.
  virtual bool finish(GraphNumbers& numbers, bool strict,
                      const std::function<void(std::string_view)>& warn, std::string& problem) = 0;

 protected:
  bool sort_texts_ = false;
};

// How a series adds up the rows of each category (a pie's size, and its explode
// expression when that has aggregates, likewise): one term for each aggregate of its
// expression, to which every row gives a value or none, and the expression that combines
// the terms' aggregates into the series' value. A series without aggregates is a single
// kSum term, shown as its sum, and has no expression.
struct SeriesPlan {
  std::vector<ExpressionOp> terms = {ExpressionOp::kSum};
  // Kept by the caller, and used only by finish() (Expression::combine).
  Expression* combine = nullptr;
};

// The accumulator for a kind of graph over the given series, whose terms follow each
// other in the values add() takes: a pie has one series, its size, and a second when its
// explode expression has aggregates; points have one term per series. has_x: the rows
// have an X expression (without one each row is numbered, and the numbers are its
// categories). Points go to on_point as they are added. names: each series as warnings
// name it ("y1 expression \"A\""); left out, "y1", "y2"...
std::unique_ptr<Accumulator> make_accumulator(Accumulation accumulation,
                                              std::vector<SeriesPlan> series, bool has_x,
                                              std::function<void(const Point&)> on_point,
                                              std::vector<std::string> names = {});

// The same for series without aggregates.
std::unique_ptr<Accumulator> make_accumulator(Accumulation accumulation, std::size_t series,
                                              bool has_x,
                                              std::function<void(const Point&)> on_point,
                                              std::vector<std::string> names = {});

}  // namespace data
