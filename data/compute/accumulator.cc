// The accumulators of each kind of graph.
#include "data/compute/accumulator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/compute/aggregate_cells.h"
#include "data/compute/key_index.h"
#include "data/compute/least_squares.h"
#include "data/compute/sum.h"
#include "data/lang/date.h"

namespace data {

namespace {

// How many of the slices left out a warning names.
constexpr std::size_t kNamedLeftOut = 10;

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string plural(std::size_t n, std::string_view word, std::string_view words = {}) {
  if (n != 1 && !words.empty()) return std::to_string(n) + " " + std::string(words);
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

// The warning for the values of a series that are gaps because they could not be
// computed: "y1 expression "A": no sum for 2 categories, the first "x" (not a finite
// number); those are gaps". noun: "sum" for a series without aggregates, "value" for one
// with. With strict it is the problem instead, and the result is false.
bool warn_gaps(const std::string& name, std::string_view noun, std::size_t count,
               std::string_view what, std::string_view whats, std::string_view first, Missing why,
               std::string_view consequence, bool strict,
               const std::function<void(std::string_view)>& warn, std::string& problem) {
  std::string message = name + ": no " + std::string(noun) + " for " + plural(count, what, whats) +
                        ", the first " + quoted(first) + " (" + std::string(missing_reason(why)) +
                        "); " + std::string(consequence);
  if (strict) {
    problem = message;
    return false;
  }
  if (warn) warn(message);
  return true;
}

std::vector<std::string> names_or_defaults(std::vector<std::string> names, std::size_t series) {
  for (std::size_t i = names.size(); i < series; ++i) names.push_back("y" + std::to_string(i + 1));
  return names;
}

// Where each series' terms start among all the terms, and every term's aggregate in order.
struct TermLayout {
  std::vector<std::size_t> first;
  std::vector<ExpressionOp> ops;

  explicit TermLayout(const std::vector<SeriesPlan>& plans) {
    for (const SeriesPlan& p : plans) {
      first.push_back(ops.size());
      ops.insert(ops.end(), p.terms.begin(), p.terms.end());
    }
  }
};

// The value of a series over a category's aggregates: a sum, or a value, or nothing with
// the reason. A series without aggregates is its sum, nothing (kNoValue) when no row gave
// it a value and (kOutOfRange) when the sum is not a finite number; one with aggregates is
// its expression over their results.
struct SeriesValue {
  std::optional<double> value;
  Missing why = Missing::kNone;
};

SeriesValue series_value(const SeriesPlan& plan, const AggregateCells& cells, std::size_t category,
                         std::size_t first, std::vector<Value>& scratch) {
  if (plan.combine == nullptr) {
    if (cells.count(category, first) == 0) return {std::nullopt, Missing::kNoValue};
    double v = cells.sum(category, first).value();
    if (!std::isfinite(v)) return {std::nullopt, Missing::kOutOfRange};
    // 0 for -0 (a sum of negative zeros), as a sum of nothing is.
    return {v + 0.0, Missing::kNone};
  }
  scratch.resize(plan.terms.size());
  for (std::size_t t = 0; t < plan.terms.size(); ++t)
    scratch[t] = cells.result(category, first + t);
  Value v = value_number(plan.combine->combine(scratch.data()));
  if (v.kind == Value::kMissing) return {std::nullopt, v.why};
  return {v.number + 0.0, Missing::kNone};
}

// The gaps of a series that could not be computed, counted for its warning.
struct GapCount {
  std::size_t count = 0;
  std::size_t first = 0;  // the category (or slice) of the first
  Missing why = Missing::kNone;

  void note(const SeriesValue& v, std::size_t at) {
    if (v.value || is_deliberate_gap(v.why)) return;
    if (count++ == 0) {
      first = at;
      why = v.why;
    }
  }
};

// Categories in the order they first appear, each with its terms' aggregates.
// The indices of keys in the keys' ascending order (std::string compares as unsigned
// bytes, char_traits<char>::lt, whatever char is); in their own order unless sorted.
template <typename Key>
std::vector<std::size_t> ascending(const std::vector<Key>& keys, bool sorted = true) {
  std::vector<std::size_t> order(keys.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (sorted)
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  return order;
}

template <typename Key>
class Groups {
 public:
  explicit Groups(std::vector<ExpressionOp> ops) : cells_(std::move(ops)) {}

  std::size_t find_or_add(typename KeyIndex<Key>::Lookup key) {
    std::size_t at = index_.find_or_add(key);
    if (at == cells_categories_) {
      cells_.add_category();
      ++cells_categories_;
    }
    return at;
  }
  void add_row(std::size_t category, std::span<const std::optional<double>> values) {
    cells_.add_row(category, values);
  }
  // Adds the terms of others' category from to category.
  void merge_cells(std::size_t category, const AggregateCells& others, std::size_t from) {
    cells_.merge(category, others, from);
  }
  // Adds other's categories, in their order, after this one's.
  void merge(const Groups& other) {
    for (std::size_t c = 0; c < other.keys().size(); ++c) {
      cells_.merge(find_or_add(other.keys()[c]), other.cells_, c);
    }
  }
  void clear() {
    index_.clear();
    cells_.clear();
    cells_categories_ = 0;
  }
  const std::vector<Key>& keys() const { return index_.keys(); }
  const AggregateCells& cells() const { return cells_; }

 private:
  KeyIndex<Key> index_;
  AggregateCells cells_;
  std::size_t cells_categories_ = 0;  // the categories cells_ holds
};

// Bar, line and step graphs: the terms of each series per category. The categories are
// numbers, in ascending order, as long as every x is or converts to one; else dates, in
// ascending order and one per instant, as long as every x is a text that is a date; texts
// in the order they first appear from the first x that is neither.
class GroupedSums : public Accumulator {
 public:
  GroupedSums(std::vector<SeriesPlan> plans, bool has_x, std::vector<std::string> names)
      : plans_(std::move(plans)),
        layout_(plans_),
        has_x_(has_x),
        names_(names_or_defaults(std::move(names), plans_.size())),
        by_text_(layout_.ops),
        by_number_(layout_.ops) {}

  void add(const Value& x, std::span<const std::optional<double>> y, bool) override {
    Place p = place(x);
    if (all_numeric_) by_number_.add_row(p.by_number, y);
    if (p.texts) by_text_.add_row(p.by_text, y);
  }

  void add_group(const Value& x, const AggregateCells& cells, std::size_t from, Decided) override {
    Place p = place(x);
    if (all_numeric_) by_number_.merge_cells(p.by_number, cells, from);
    if (p.texts) by_text_.merge_cells(p.by_text, cells, from);
  }

  // Where an x's terms go: its category among numbers (while all are) and among texts.
  struct Place {
    std::size_t by_text = 0, by_number = 0;
    bool texts = false;
  };
  Place place(const Value& x) {
    std::size_t by_text = 0, by_number = 0;
    double key = 0;
    bool numeric = x.kind == Value::kNumber;
    if (numeric) {
      key = x.number;
    } else if (x.kind == Value::kText) {
      numeric = text_to_number(x.text, key);
    }
    if (!numeric && all_numeric_) {
      all_numeric_ = false;
      by_number_.clear();
    }
    // Without X the categories are row numbers, never texts.
    bool texts = !all_numeric_ || has_x_;
    if (all_numeric_) by_number = by_number_.find_or_add(key == 0 ? 0.0 : key);
    if (texts) by_text = by_text_.find_or_add(value_text(x, buffer_));
    if (all_dates_ && (numeric || x.kind != Value::kText || !texts)) stop_dates();
    if (all_dates_ && by_text == instants_.size()) read_instants();
    return Place{by_text, by_number, texts};
  }

  std::size_t categories() const override {
    return all_numeric_ ? by_number_.keys().size() : by_text_.keys().size();
  }

  void merge(Accumulator& other_kind) override {
    auto& other = static_cast<GroupedSums&>(other_kind);
    if (all_numeric_ && !other.all_numeric_) {
      all_numeric_ = false;
      by_number_.clear();
    }
    if (all_dates_ && !other.all_dates_) stop_dates();
    if (all_numeric_) by_number_.merge(other.by_number_);
    if (!all_numeric_ || has_x_) by_text_.merge(other.by_text_);
    if (all_dates_) read_instants();
  }

  bool finish(GraphNumbers& numbers, bool strict, const std::function<void(std::string_view)>& warn,
              std::string& problem) override {
    GroupedNumbers& g = numbers.grouped;
    const std::size_t series = plans_.size();
    g.category_kind = all_numeric_ ? CategoryKind::kNumber
                      : all_dates_ ? CategoryKind::kDate
                                   : CategoryKind::kText;
    g.values.assign(series, {});
    std::vector<GapCount> gaps(series);
    std::vector<Value> scratch;
    // Each series' value of category c of cells.
    auto put_cells = [&](const AggregateCells& cells, std::size_t c) {
      for (std::size_t i = 0; i < series; ++i) {
        SeriesValue v = series_value(plans_[i], cells, c, layout_.first[i], scratch);
        gaps[i].note(v, g.labels.size() - 1);
        g.values[i].push_back(v.value);
      }
    };
    if (all_numeric_) {
      const std::vector<double>& keys = by_number_.keys();
      for (std::size_t c : ascending(keys)) {
        g.numbers.push_back(keys[c]);
        g.labels.push_back(number_text(keys[c]));
        put_cells(by_number_.cells(), c);
      }
    } else if (all_dates_) {
      // The texts of one instant are one category: their aggregates merged.
      std::vector<std::size_t> order = ascending(instants_);
      char text[kDateTextSize];
      for (std::size_t at = 0, end; at < order.size(); at = end) {
        const DateTime& instant = instants_[order[at]];
        g.numbers.push_back(date_days(instant));
        g.labels.emplace_back(date_text(instant, text));
        for (end = at + 1; end < order.size() && instants_[order[end]] == instant;) ++end;
        if (end == at + 1) {
          put_cells(by_text_.cells(), order[at]);
          continue;
        }
        AggregateCells merged(layout_.ops);
        merged.add_category();
        for (std::size_t k = at; k < end; ++k) merged.merge(0, by_text_.cells(), order[k]);
        put_cells(merged, 0);
      }
    } else {
      for (std::size_t c : ascending(by_text_.keys(), sort_texts_)) {
        g.labels.push_back(by_text_.keys()[c]);
        put_cells(by_text_.cells(), c);
      }
    }
    for (std::size_t i = 0; i < series; ++i) {
      const GapCount& n = gaps[i];
      if (n.count == 0) continue;
      if (!warn_gaps(names_[i], plans_[i].combine == nullptr ? "sum" : "value", n.count, "category",
                     "categories", g.labels[n.first], n.why,
                     n.count == 1 ? "that is a gap" : "those are gaps", strict, warn, problem)) {
        return false;
      }
    }
    return true;
  }

 private:
  using TextGroups = Groups<std::string>;
  using NumberGroups = Groups<double>;

  std::vector<SeriesPlan> plans_;
  TermLayout layout_;
  bool has_x_;
  std::vector<std::string> names_;
  // Dates no more: some x is not a text that is a date.
  void stop_dates() {
    all_dates_ = false;
    instants_ = {};
  }
  // The instants of the text categories added since the last, while every x is a date
  // (each text is read once, however many rows spell it).
  void read_instants() {
    const std::vector<std::string>& keys = by_text_.keys();
    for (std::size_t c = instants_.size(); c < keys.size(); ++c) {
      DateTime instant;
      if (!read_date(keys[c], instant)) return stop_dates();
      instants_.push_back(instant);
    }
  }

  // By text always (when there is an X), by number while every x is one; while every x is
  // a text that is a date, each text category's instant, the categories of one instant
  // becoming one at the end.
  bool all_numeric_ = true;
  bool all_dates_ = true;
  TextGroups by_text_;
  NumberGroups by_number_;
  std::vector<DateTime> instants_;
  char buffer_[kNumberTextSize];
};

// Scatter and regression graphs: each point handed on as it comes, and with fits, a
// least-squares line per series over that series' points.
class PointsAndFits : public Accumulator {
 public:
  PointsAndFits(std::size_t series, bool fits, std::function<void(const Point&)> on_point)
      : on_point_(std::move(on_point)) {
    if (fits) fits_.assign(series, LeastSquares{});
  }

  // A number, or a text that is a date (read again by add).
  Value x_value(const Value& x) const override {
    Value number = value_number(x);
    DateTime unused;
    if (number.kind == Value::kMissing && x.kind == Value::kText && read_date(x.text, unused))
      return x;
    return number;
  }

  void add(const Value& x, std::span<const std::optional<double>> y, bool) override {
    Point p{x.number, y, 0, false, {}};
    if (x.kind == Value::kText) {
      read_date(x.text, p.date);
      p.x = date_days(p.date);
      p.x_is_date = true;
      ++dates_;
    } else {
      ++numbers_;
    }
    for (std::size_t i = 0; i < fits_.size(); ++i) {
      if (y[i]) fits_[i].add(p.x, *y[i]);
    }
    if (on_point_) on_point_(p);
  }

  void merge(Accumulator& other_kind) override {
    auto& other = static_cast<PointsAndFits&>(other_kind);
    for (std::size_t i = 0; i < fits_.size(); ++i) fits_[i].merge(other.fits_[i]);
    dates_ += other.dates_;
    numbers_ += other.numbers_;
  }

  bool finish(GraphNumbers& numbers, bool, const std::function<void(std::string_view)>&,
              std::string&) override {
    for (const LeastSquares& f : fits_) numbers.fits.push_back(f.fit());
    numbers.x_is_date = dates_ > 0 && numbers_ == 0;
    return true;
  }

 private:
  // The points whose x was a date, and a number.
  std::uint64_t dates_ = 0, numbers_ = 0;
  std::function<void(const Point&)> on_point_;
  std::vector<LeastSquares> fits_;
};

// Pie charts: a size per slice, in the order the slices first appear. Slices without a
// size are left out, and so are, with a warning, those whose size is not above 0; of more
// than ten, the nine largest stay (the first of equal ones) and the rest are summed into
// Other, exploded when any of them is. Slices from a database's groups go to Other and
// are exploded as it decided.
class PieSlices : public Accumulator {
 public:
  PieSlices(std::vector<SeriesPlan> plans, std::vector<std::string> names)
      : plans_(std::move(plans)),
        layout_(plans_),
        names_(names_or_defaults(std::move(names), plans_.size())),
        cells_(layout_.ops) {}

  void add(const Value& x, std::span<const std::optional<double>> y, bool exploded) override {
    std::size_t at = slice_of(value_text(x, buffer_));
    cells_.add_row(at, y);
    if (exploded) slices_[at].exploded = true;
  }

  void add_group(const Value& x, const AggregateCells& cells, std::size_t from,
                 Decided decided) override {
    std::size_t at = slice_of(value_text(x, buffer_));
    cells_.merge(at, cells, from);
    if (decided.exploded) slices_[at].exploded = true;
    if (decided.other) slices_[at].other = true;
    decided_ = true;
  }

  std::size_t categories() const override { return slices_.size(); }

  void merge(Accumulator& other_kind) override {
    auto& other = static_cast<PieSlices&>(other_kind);
    for (std::size_t s = 0; s < other.slices_.size(); ++s) {
      const Slice& slice = other.slices_[s];
      std::size_t at = slice_of(slice.label);
      cells_.merge(at, other.cells_, s);
      if (slice.exploded) slices_[at].exploded = true;
    }
  }

  bool finish(GraphNumbers& numbers, bool strict, const std::function<void(std::string_view)>& warn,
              std::string& problem) override {
    struct Kept {
      const Slice* slice;
      std::size_t at;  // the slice's cells
      Sum size;
      bool exploded;
    };
    std::vector<Kept> kept;
    std::string left_out;
    std::size_t left_count = 0;
    GapCount gaps, explode_gaps;
    std::vector<Value> scratch;
    const bool aggregated_explode = plans_.size() > 1;
    // In byte order before the largest are chosen, so that of equal ones the first in byte
    // order stays.
    std::vector<std::string_view> labels;
    labels.reserve(slices_.size());
    for (const Slice& slice : slices_) labels.push_back(slice.label);
    for (std::size_t s : ascending(labels, sort_texts_)) {
      const Slice& slice = slices_[s];
      SeriesValue size = series_value(plans_[0], cells_, s, 0, scratch);
      gaps.note(size, s);
      if (!size.value) continue;
      if (!(*size.value > 0)) {
        ++left_count;
        if (left_count <= kNamedLeftOut)
          left_out += (left_out.empty() ? "" : ", ") + quoted(slice.label);
        continue;
      }
      bool exploded = slice.exploded;
      if (aggregated_explode) {
        SeriesValue e = series_value(plans_[1], cells_, s, layout_.first[1], scratch);
        explode_gaps.note(e, s);
        if (!decided_) exploded = e.value && *e.value != 0;
      }
      // Without aggregates the size is the sum itself, so that Other sums exactly.
      Sum sum;
      if (plans_[0].combine == nullptr) {
        sum = cells_.sum(s, 0);
      } else {
        sum.add(*size.value);
      }
      kept.push_back(Kept{&slice, s, std::move(sum), exploded});
    }
    if (left_count > 0) {
      if (left_count > kNamedLeftOut)
        left_out += " and " + std::to_string(left_count - kNamedLeftOut) + " more";
      std::string message = plural(left_count, "slice") + " left out, " +
                            (left_count == 1 ? "its total" : "their totals") +
                            " not above 0: " + left_out;
      if (strict) {
        problem = message;
        return false;
      }
      if (warn) warn(message);
    }
    if (gaps.count > 0 &&
        !warn_gaps(names_[0], plans_[0].combine == nullptr ? "sum" : "value", gaps.count, "slice",
                   "slices", slices_[gaps.first].label, gaps.why,
                   gaps.count == 1 ? "that slice is left out" : "those slices are left out", strict,
                   warn, problem)) {
      return false;
    }
    if (explode_gaps.count > 0 &&
        !warn_gaps(names_[1], "value", explode_gaps.count, "slice", "slices",
                   slices_[explode_gaps.first].label, explode_gaps.why,
                   explode_gaps.count == 1 ? "that slice is not exploded"
                                           : "those slices are not exploded",
                   strict, warn, problem)) {
      return false;
    }
    const std::size_t most = kMaxPieSlices;
    std::vector<bool> stays(kept.size(), true);
    std::size_t staying = kept.size();
    if (decided_) {
      for (std::size_t i = 0; i < kept.size(); ++i) stays[i] = !kept[i].slice->other;
      staying = static_cast<std::size_t>(std::count(stays.begin(), stays.end(), true));
    }
    // The database's choice stands while it gives at most kMaxPieSlices slices (its sums,
    // rounded otherwise than these exact ones, may keep a slice that these leave out).
    if (staying + (staying < kept.size() ? 1 : 0) > most) {
      stays.assign(kept.size(), true);
      std::vector<std::size_t> order(kept.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return kept[a].size.value() > kept[b].size.value();
      });
      for (std::size_t rank = kMaxPieSlices - 1; rank < order.size(); ++rank)
        stays[order[rank]] = false;
    }
    // Other is the sum of its slices' sizes; of a size that is a MEDIAN alone, the median
    // of all its slices' values.
    const bool pooled =
        plans_[0].combine != nullptr &&
        term_keeps(plans_[0].combine->node(plans_[0].combine->root()).op) == TermKeeps::kValues;
    Sum other;
    AggregateCells other_cells(pooled ? layout_.ops : std::vector<ExpressionOp>{});
    if (pooled) other_cells.add_category();
    bool other_exploded = false, any_other = false;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (stays[i]) {
        numbers.slices.push_back(
            PieSlice{kept[i].slice->label, kept[i].size.value(), kept[i].exploded});
      } else {
        any_other = true;
        other.merge(kept[i].size);
        if (pooled) other_cells.merge(0, cells_, kept[i].at);
        other_exploded = other_exploded || kept[i].exploded;
      }
    }
    if (!any_other) return true;
    double size = pooled ? series_value(plans_[0], other_cells, 0, 0, scratch).value.value_or(0)
                         : other.value();
    if (std::isfinite(size)) {
      numbers.slices.push_back(PieSlice{"Other", size + 0.0, other_exploded});
      return true;
    }
    return warn_gaps(names_[0], "sum", 1, "slice", "slices", "Other", Missing::kOutOfRange,
                     "that slice is left out", strict, warn, problem);
  }

 private:
  struct Slice {
    std::string label;
    bool exploded = false;  // by a row, when the explode expression has no aggregate
    bool other = false;     // put in Other by the database
  };

  std::size_t slice_of(std::string_view label) {
    std::size_t at = index_.find_or_add(label);
    if (at == slices_.size()) {
      slices_.push_back(Slice{std::string(label), false, false});
      cells_.add_category();
    }
    return at;
  }

  std::vector<SeriesPlan> plans_;
  TermLayout layout_;
  std::vector<std::string> names_;
  KeyIndex<std::string> index_;
  std::vector<Slice> slices_;
  // The slices came from a database's groups, which went to Other and which are exploded
  // decided there.
  bool decided_ = false;
  AggregateCells cells_;
  char buffer_[kNumberTextSize];
};

}  // namespace

std::unique_ptr<Accumulator> make_accumulator(Accumulation accumulation,
                                              std::vector<SeriesPlan> series, bool has_x,
                                              std::function<void(const Point&)> on_point,
                                              std::vector<std::string> names) {
  switch (accumulation) {
    case Accumulation::kSlices:
      return std::make_unique<PieSlices>(std::move(series), std::move(names));
    case Accumulation::kPoints:
    case Accumulation::kPointsAndFits:
      return std::make_unique<PointsAndFits>(
          series.size(), accumulation == Accumulation::kPointsAndFits, std::move(on_point));
    case Accumulation::kGroupedSums:
      break;
  }
  return std::make_unique<GroupedSums>(std::move(series), has_x, std::move(names));
}

std::unique_ptr<Accumulator> make_accumulator(Accumulation accumulation, std::size_t series,
                                              bool has_x,
                                              std::function<void(const Point&)> on_point,
                                              std::vector<std::string> names) {
  return make_accumulator(accumulation, std::vector<SeriesPlan>(series), has_x, std::move(on_point),
                          std::move(names));
}

}  // namespace data
