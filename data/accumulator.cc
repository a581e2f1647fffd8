// The accumulators of each kind of graph.
#include "data/accumulator.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "data/least_squares.h"
#include "data/sum.h"

namespace data {

namespace {

// How many of the slices left out a warning names.
constexpr std::size_t kNamedLeftOut = 10;

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string plural(std::size_t n, std::string_view word) {
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

// Categories in the order they first appear, each with a sum per series. The index is an
// open-addressing table of positions in keys_ (linear probing, at most half full), so a
// key is kept once and a lookup touches one slot array rather than a node per category.
template <typename Key, typename Hash, typename Equal>
class Groups {
 public:
  explicit Groups(std::size_t width) : width_(width) {}

  template <typename Lookup>
  std::size_t find_or_add(const Lookup& key) {
    if ((keys_.size() + 1) * 2 > slots_.size()) grow();
    std::size_t mask = slots_.size() - 1;
    std::size_t i = Hash{}(key)&mask;
    for (; slots_[i] != 0; i = (i + 1) & mask) {
      if (Equal{}(keys_[slots_[i] - 1], key)) return slots_[i] - 1;
    }
    std::size_t at = keys_.size();
    keys_.emplace_back(key);
    slots_[i] = at + 1;
    sums_.resize(sums_.size() + width_);
    present_.resize(present_.size() + width_, 0);
    return at;
  }
  void add(std::size_t category, std::size_t series, double value) {
    sums_[category * width_ + series].add(value);
    present_[category * width_ + series] = 1;
  }
  void clear() {
    slots_ = {};
    keys_ = {};
    sums_ = {};
    present_ = {};
  }
  const std::vector<Key>& keys() const { return keys_; }
  std::optional<double> value(std::size_t category, std::size_t series) const {
    std::size_t at = category * width_ + series;
    return present_[at] ? std::optional<double>(sums_[at].value()) : std::nullopt;
  }

 private:
  // Twice the slots, every key placed again.
  void grow() {
    std::vector<std::size_t> slots(std::max<std::size_t>(16, slots_.size() * 2), 0);
    std::size_t mask = slots.size() - 1;
    for (std::size_t k = 0; k < keys_.size(); ++k) {
      std::size_t i = Hash{}(keys_[k]) & mask;
      while (slots[i] != 0) i = (i + 1) & mask;
      slots[i] = k + 1;
    }
    slots_ = std::move(slots);
  }

  std::size_t width_;
  std::vector<std::size_t> slots_;  // 0: free; else a position in keys_, plus one
  std::vector<Key> keys_;
  std::vector<Sum> sums_;
  std::vector<unsigned char> present_;
};

// Bar, line and step graphs: a sum per category and series. The categories are numbers,
// in ascending order, as long as every x is or converts to one; texts in the order they
// first appear from the first x that is not.
class GroupedSums : public Accumulator {
 public:
  GroupedSums(std::size_t series, bool has_x)
      : series_(series), has_x_(has_x), by_text_(series), by_number_(series) {}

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

  bool finish(GraphNumbers& numbers, bool, const std::function<void(std::string_view)>&,
              std::string&) override {
    GroupedNumbers& g = numbers.grouped;
    g.numeric = all_numeric_;
    g.values.assign(series_, {});
    if (all_numeric_) {
      const std::vector<double>& keys = by_number_.keys();
      std::vector<std::size_t> order(keys.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::sort(order.begin(), order.end(),
                [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
      for (std::size_t c : order) {
        g.numbers.push_back(keys[c]);
        g.labels.push_back(number_text(keys[c]));
        for (std::size_t i = 0; i < series_; ++i) g.values[i].push_back(by_number_.value(c, i));
      }
    } else {
      g.labels = by_text_.keys();
      for (std::size_t c = 0; c < g.labels.size(); ++c) {
        for (std::size_t i = 0; i < series_; ++i) g.values[i].push_back(by_text_.value(c, i));
      }
    }
    return true;
  }

 private:
  using TextGroups = Groups<std::string, TextHash, std::equal_to<>>;
  using NumberGroups = Groups<double, std::hash<double>, std::equal_to<double>>;

  std::size_t series_;
  bool has_x_;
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
  void add(const Value& x, std::span<const std::optional<double>> y, bool exploded) override {
    std::string_view label = value_text(x, buffer_);
    auto it = index_.find(label);
    std::size_t at;
    if (it != index_.end()) {
      at = it->second;
    } else {
      at = slices_.size();
      slices_.push_back(Slice{std::string(label), {}, false});
      index_.emplace(slices_.back().label, at);
    }
    if (y[0]) slices_[at].size.add(*y[0]);
    if (exploded) slices_[at].exploded = true;
  }

  std::size_t categories() const override { return slices_.size(); }

  bool finish(GraphNumbers& numbers, bool strict, const std::function<void(std::string_view)>& warn,
              std::string& problem) override {
    std::vector<const Slice*> kept;
    std::string left_out;
    std::size_t left_count = 0;
    for (const Slice& slice : slices_) {
      if (slice.size.value() > 0) {
        kept.push_back(&slice);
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
        other.add(kept[i]->size);
        other_exploded = other_exploded || kept[i]->exploded;
      }
    }
    if (any_other) numbers.slices.push_back(PieSlice{"Other", other.value(), other_exploded});
    return true;
  }

 private:
  struct Slice {
    std::string label;
    Sum size;
    bool exploded = false;
  };

  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> index_;
  std::vector<Slice> slices_;
  char buffer_[kNumberTextSize];
};

}  // namespace

std::unique_ptr<Accumulator> make_accumulator(Accumulation accumulation, std::size_t series,
                                              bool has_x,
                                              std::function<void(const Point&)> on_point) {
  switch (accumulation) {
    case Accumulation::kSlices:
      return std::make_unique<PieSlices>();
    case Accumulation::kPoints:
    case Accumulation::kPointsAndFits:
      return std::make_unique<PointsAndFits>(series, accumulation == Accumulation::kPointsAndFits,
                                             std::move(on_point));
    case Accumulation::kGroupedSums:
      break;
  }
  return std::make_unique<GroupedSums>(series, has_x);
}

}  // namespace data
