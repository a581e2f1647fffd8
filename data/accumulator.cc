// The accumulators of each kind of graph.
#include "data/accumulator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/key_index.h"
#include "data/least_squares.h"
#include "data/sum.h"

namespace data {

namespace {

// How many of the slices left out a warning names.
constexpr std::size_t kNamedLeftOut = 10;

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string plural(std::size_t n, std::string_view word, std::string_view words = {}) {
  if (n != 1 && !words.empty()) return std::to_string(n) + " " + std::string(words);
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

// A sum as the numbers show it: nothing when it is not a finite number, and 0 for -0 (a
// sum of negative zeros), as a sum of nothing is.
std::optional<double> shown(const Sum& sum) {
  double v = sum.value();
  if (!std::isfinite(v)) return std::nullopt;
  return v + 0.0;
}

// The warning for sums that are not a finite number: "y1 expression "A": no sum for 2
// categories, the first "x" (not a finite number); those are gaps". With strict it is the
// problem instead, and the result is false.
bool warn_not_finite(const std::string& name, std::size_t count, std::string_view what,
                     std::string_view whats, std::string_view first, std::string_view consequence,
                     bool strict, const std::function<void(std::string_view)>& warn,
                     std::string& problem) {
  std::string message = name + ": no sum for " + plural(count, what, whats) + ", the first " +
                        quoted(first) + " (" + std::string(missing_reason(Missing::kOutOfRange)) +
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

// Categories in the order they first appear, each with a sum per series.
template <typename Key>
class Groups {
 public:
  explicit Groups(std::size_t width) : width_(width) {}

  std::size_t find_or_add(typename KeyIndex<Key>::Lookup key) {
    std::size_t at = index_.find_or_add(key);
    if (at * width_ == sums_.size()) {
      sums_.resize(sums_.size() + width_);
      present_.resize(present_.size() + width_, 0);
    }
    return at;
  }
  void add(std::size_t category, std::size_t series, double value) {
    sums_[category * width_ + series].add(value);
    present_[category * width_ + series] = 1;
  }
  // Adds other's categories, in their order, after this one's.
  void merge(const Groups& other) {
    for (std::size_t c = 0; c < other.keys().size(); ++c) {
      std::size_t at = find_or_add(other.keys()[c]);
      for (std::size_t i = 0; i < width_; ++i) {
        std::size_t from = c * width_ + i;
        if (!other.present_[from]) continue;
        sums_[at * width_ + i].merge(other.sums_[from]);
        present_[at * width_ + i] = 1;
      }
    }
  }
  void clear() {
    index_.clear();
    sums_ = {};
    present_ = {};
  }
  const std::vector<Key>& keys() const { return index_.keys(); }
  // The sum of a category's series, or null when no row gave it a value.
  const Sum* sum(std::size_t category, std::size_t series) const {
    std::size_t at = category * width_ + series;
    return present_[at] ? &sums_[at] : nullptr;
  }

 private:
  std::size_t width_;
  KeyIndex<Key> index_;
  std::vector<Sum> sums_;
  std::vector<unsigned char> present_;
};

// Bar, line and step graphs: a sum per category and series. The categories are numbers,
// in ascending order, as long as every x is or converts to one; texts in the order they
// first appear from the first x that is not.
class GroupedSums : public Accumulator {
 public:
  GroupedSums(std::size_t series, bool has_x, std::vector<std::string> names)
      : series_(series),
        has_x_(has_x),
        names_(names_or_defaults(std::move(names), series)),
        by_text_(series),
        by_number_(series) {}

  void add(const Value& x, std::span<const std::optional<double>> y, bool) override {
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
    for (std::size_t i = 0; i < y.size(); ++i) {
      if (!y[i]) continue;
      if (all_numeric_) by_number_.add(by_number, i, *y[i]);
      if (texts) by_text_.add(by_text, i, *y[i]);
    }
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
    if (all_numeric_) by_number_.merge(other.by_number_);
    if (!all_numeric_ || has_x_) by_text_.merge(other.by_text_);
  }

  bool finish(GraphNumbers& numbers, bool strict, const std::function<void(std::string_view)>& warn,
              std::string& problem) override {
    GroupedNumbers& g = numbers.grouped;
    g.numeric = all_numeric_;
    g.values.assign(series_, {});
    std::vector<std::size_t> not_finite(series_, 0), first_not_finite(series_, 0);
    auto put = [&](const auto& groups, std::size_t c) {
      for (std::size_t i = 0; i < series_; ++i) {
        const Sum* sum = groups.sum(c, i);
        std::optional<double> value = sum != nullptr ? shown(*sum) : std::nullopt;
        if (sum != nullptr && !value && not_finite[i]++ == 0)
          first_not_finite[i] = g.labels.size() - 1;
        g.values[i].push_back(value);
      }
    };
    if (all_numeric_) {
      const std::vector<double>& keys = by_number_.keys();
      std::vector<std::size_t> order(keys.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::sort(order.begin(), order.end(),
                [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
      for (std::size_t c : order) {
        g.numbers.push_back(keys[c]);
        g.labels.push_back(number_text(keys[c]));
        put(by_number_, c);
      }
    } else {
      for (std::size_t c = 0; c < by_text_.keys().size(); ++c) {
        g.labels.push_back(by_text_.keys()[c]);
        put(by_text_, c);
      }
    }
    for (std::size_t i = 0; i < series_; ++i) {
      if (not_finite[i] == 0) continue;
      if (!warn_not_finite(
              names_[i], not_finite[i], "category", "categories", g.labels[first_not_finite[i]],
              not_finite[i] == 1 ? "that is a gap" : "those are gaps", strict, warn, problem)) {
        return false;
      }
    }
    return true;
  }

 private:
  using TextGroups = Groups<std::string>;
  using NumberGroups = Groups<double>;

  std::size_t series_;
  bool has_x_;
  std::vector<std::string> names_;
  // By text always (when there is an X), by number while every x is one.
  bool all_numeric_ = true;
  TextGroups by_text_;
  NumberGroups by_number_;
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

  Value x_value(const Value& x) const override { return value_number(x); }

  void add(const Value& x, std::span<const std::optional<double>> y, bool) override {
    for (std::size_t i = 0; i < fits_.size(); ++i) {
      if (y[i]) fits_[i].add(x.number, *y[i]);
    }
    if (on_point_) on_point_(Point{x.number, y});
  }

  void merge(Accumulator& other_kind) override {
    auto& other = static_cast<PointsAndFits&>(other_kind);
    for (std::size_t i = 0; i < fits_.size(); ++i) fits_[i].merge(other.fits_[i]);
  }

  bool finish(GraphNumbers& numbers, bool, const std::function<void(std::string_view)>&,
              std::string&) override {
    for (const LeastSquares& f : fits_) numbers.fits.push_back(f.fit());
    return true;
  }

 private:
  std::function<void(const Point&)> on_point_;
  std::vector<LeastSquares> fits_;
};

// Pie charts: a size per slice, in the order the slices first appear. Slices whose total
// is not above 0 are left out; of more than ten, the nine largest stay (the first of equal
// ones) and the rest are summed into Other, exploded when any of them is.
class PieSlices : public Accumulator {
 public:
  explicit PieSlices(std::vector<std::string> names)
      : name_(names_or_defaults(std::move(names), 1)[0]) {}

  void add(const Value& x, std::span<const std::optional<double>> y, bool exploded) override {
    std::size_t at = slice_of(value_text(x, buffer_));
    if (y[0]) slices_[at].size.add(*y[0]);
    if (exploded) slices_[at].exploded = true;
  }

  std::size_t categories() const override { return slices_.size(); }

  void merge(Accumulator& other_kind) override {
    auto& other = static_cast<PieSlices&>(other_kind);
    for (const Slice& slice : other.slices_) {
      std::size_t at = slice_of(slice.label);
      slices_[at].size.merge(slice.size);
      if (slice.exploded) slices_[at].exploded = true;
    }
  }

  bool finish(GraphNumbers& numbers, bool strict, const std::function<void(std::string_view)>& warn,
              std::string& problem) override {
    std::vector<const Slice*> kept;
    std::string left_out;
    std::size_t left_count = 0;
    const Slice* first_not_finite = nullptr;
    std::size_t not_finite = 0;
    for (const Slice& slice : slices_) {
      double size = slice.size.value();
      if (size > 0 && std::isfinite(size)) {
        kept.push_back(&slice);
        continue;
      }
      if (size > 0) {
        if (not_finite++ == 0) first_not_finite = &slice;
        continue;
      }
      ++left_count;
      if (left_count <= kNamedLeftOut)
        left_out += (left_out.empty() ? "" : ", ") + quoted(slice.label);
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
    if (not_finite > 0 &&
        !warn_not_finite(name_, not_finite, "slice", "slices", first_not_finite->label,
                         not_finite == 1 ? "that slice is left out" : "those slices are left out",
                         strict, warn, problem)) {
      return false;
    }
    std::vector<bool> stays(kept.size(), true);
    if (kept.size() > static_cast<std::size_t>(kMaxPieSlices)) {
      std::vector<std::size_t> order(kept.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return kept[a]->size.value() > kept[b]->size.value();
      });
      for (std::size_t rank = kMaxPieSlices - 1; rank < order.size(); ++rank)
        stays[order[rank]] = false;
    }
    Sum other;
    bool other_exploded = false, any_other = false;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (stays[i]) {
        numbers.slices.push_back(
            PieSlice{kept[i]->label, kept[i]->size.value(), kept[i]->exploded});
      } else {
        any_other = true;
        other.merge(kept[i]->size);
        other_exploded = other_exploded || kept[i]->exploded;
      }
    }
    if (!any_other) return true;
    if (std::optional<double> size = shown(other)) {
      numbers.slices.push_back(PieSlice{"Other", *size, other_exploded});
      return true;
    }
    return warn_not_finite(name_, 1, "slice", "slices", "Other", "that slice is left out", strict,
                           warn, problem);
  }

 private:
  struct Slice {
    std::string label;
    Sum size;
    bool exploded = false;
  };

  std::size_t slice_of(std::string_view label) {
    std::size_t at = index_.find_or_add(label);
    if (at == slices_.size()) slices_.push_back(Slice{std::string(label), {}, false});
    return at;
  }

  std::string name_;
  KeyIndex<std::string> index_;
  std::vector<Slice> slices_;
  char buffer_[kNumberTextSize];
};

}  // namespace

std::unique_ptr<Accumulator> make_accumulator(Accumulation accumulation, std::size_t series,
                                              bool has_x,
                                              std::function<void(const Point&)> on_point,
                                              std::vector<std::string> names) {
  switch (accumulation) {
    case Accumulation::kSlices:
      return std::make_unique<PieSlices>(std::move(names));
    case Accumulation::kPoints:
    case Accumulation::kPointsAndFits:
      return std::make_unique<PointsAndFits>(series, accumulation == Accumulation::kPointsAndFits,
                                             std::move(on_point));
    case Accumulation::kGroupedSums:
      break;
  }
  return std::make_unique<GroupedSums>(series, has_x, std::move(names));
}

}  // namespace data
