// The per-type computations over the rows of a table.
#include "data/graph_numbers.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Categories in the order they first appear, each with a sum per series.
template <typename Key, typename Hash, typename Equal>
class Groups {
 public:
  explicit Groups(std::size_t width) : width_(width) {}

  template <typename Lookup>
  std::size_t find_or_add(const Lookup& key) {
    auto it = index_.find(key);
    if (it != index_.end()) return it->second;
    std::size_t at = keys_.size();
    keys_.emplace_back(key);
    index_.emplace(keys_.back(), at);
    sums_.resize(sums_.size() + width_, 0.0);
    present_.resize(present_.size() + width_, 0);
    return at;
  }
  void add(std::size_t category, std::size_t series, double value) {
    sums_[category * width_ + series] += value;
    present_[category * width_ + series] = 1;
  }
  void clear() {
    index_ = {};
    keys_ = {};
    sums_ = {};
    present_ = {};
  }
  const std::vector<Key>& keys() const { return keys_; }
  std::optional<double> value(std::size_t category, std::size_t series) const {
    std::size_t at = category * width_ + series;
    return present_[at] ? std::optional<double>(sums_[at]) : std::nullopt;
  }

 private:
  std::size_t width_;
  std::unordered_map<Key, std::size_t, Hash, Equal> index_;
  std::vector<Key> keys_;
  std::vector<double> sums_;
  std::vector<unsigned char> present_;
};

using TextGroups = Groups<std::string, TextHash, std::equal_to<>>;
using NumberGroups = Groups<double, std::hash<double>, std::equal_to<double>>;

// An expression in use and the rows it gave no value for.
struct Slot {
  std::string role;
  std::string text;
  Expression expression;
  std::uint64_t missing = 0;
  std::string first_where;
  Missing first_why = Missing::kNone;
};

// The running sums a least-squares fit needs, and the ranges that tell when it has none.
struct Running {
  std::uint64_t n = 0;
  double sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0;
  double min_x = 0, max_x = 0, min_y = 0, max_y = 0;

  void add(double x, double y) {
    if (n == 0) {
      min_x = max_x = x;
      min_y = max_y = y;
    }
    ++n;
    sx += x;
    sy += y;
    sxy += x * y;
    sxx += x * x;
    syy += y * y;
    min_x = std::min(min_x, x);
    max_x = std::max(max_x, x);
    min_y = std::min(min_y, y);
    max_y = std::max(max_y, y);
  }

  Fit fit() const {
    Fit f;
    f.n = n;
    if (n < 2 || min_x == max_x) return f;
    double count = static_cast<double>(n);
    double sxx_n = count * sxx - sx * sx;
    double sxy_n = count * sxy - sx * sy;
    double b = sxy_n / sxx_n;
    double a = (sy - b * sx) / count;
    if (!std::isfinite(a) || !std::isfinite(b)) return f;
    f.a = a;
    f.b = b;
    if (min_y != max_y) {
      double r2 = sxy_n * sxy_n / (sxx_n * (count * syy - sy * sy));
      if (std::isfinite(r2)) f.r2 = r2;
    }
    return f;
  }
};

struct SliceSum {
  std::string label;
  double size = 0;
  bool exploded = false;
};

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string plural(std::uint64_t n, std::string_view word) {
  return std::to_string(n) + " " + std::string(word) + (n == 1 ? "" : "s");
}

}  // namespace

struct GraphComputation::State {
  GraphRequest request;
  bool grouped = false;  // bar, line, step
  bool points = false;   // scatter, regression
  bool pie = false;
  bool has_x = false;
  Slot x;
  std::vector<Slot> y;
  bool has_explode = false;
  Slot explode;
  std::vector<int> columns;  // read for each row
  std::vector<Value> cells;
  std::uint64_t rows = 0;

  // Grouped: by text always, by number while every X value is one.
  bool all_numeric = true;
  TextGroups by_text{1};
  NumberGroups by_number{1};
  // Points.
  std::vector<std::optional<double>> point_y;
  std::vector<Running> running;
  // Pie.
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> slice_index;
  std::vector<SliceSum> slices;

  // Counts a missing value; with strict, the problem that stops the run.
  bool note_missing(Slot& slot, const Value& v, const TableSource& source, bool strict,
                    DataProblem& problem) {
    if (slot.missing++ == 0) {
      slot.first_where = source.where();
      slot.first_why = v.why;
    }
    if (!strict) return true;
    problem = {DataProblem::kForm, slot.role + " expression " + quoted(slot.text) +
                                       ": no value at " + slot.first_where + " (" +
                                       std::string(missing_reason(v.why)) + ")"};
    return false;
  }
};

std::string request_lacks(const GraphRequest& request) {
  if (request.y.empty() || request.y[0].text.empty()) {
    return "has no " + (request.y.empty() ? std::string("y") : request.y[0].role) +
           " expression: nothing to draw";
  }
  return {};
}

GraphComputation::GraphComputation() = default;
GraphComputation::~GraphComputation() = default;

bool GraphComputation::compile(const GraphRequest& request, const std::vector<std::string>& columns,
                               DataProblem& problem) {
  state_ = std::make_unique<State>();
  State& s = *state_;
  s.request = request;
  numbers_ = GraphNumbers{};
  numbers_.kind = request.kind;
  numbers_.type_name = request.type_name;
  if (std::string lacks = request_lacks(request); !lacks.empty()) {
    problem = {DataProblem::kForm, lacks};
    return false;
  }
  s.pie = request.kind == GraphKind::kPie;
  s.points = rows_are_points(request.kind);
  s.grouped = !s.pie && !s.points;

  auto prepare = [&](Slot& slot, const ExpressionSlot& given) {
    slot.role = given.role;
    slot.text = given.text;
    const std::string& text = given.text;
    ExpressionProblem p;
    if (!slot.expression.compile(text, columns, p)) {
      problem = {DataProblem::kForm, slot.role + " expression " + quoted(text) + ", at " +
                                         std::to_string(p.position + 1) + ": " + p.message};
      return false;
    }
    for (int c : slot.expression.columns()) {
      if (std::find(s.columns.begin(), s.columns.end(), c) == s.columns.end()) {
        s.columns.push_back(c);
      }
    }
    return true;
  };
  s.has_x = !request.x.text.empty();
  if (s.has_x && !prepare(s.x, request.x)) return false;
  std::size_t series = s.pie ? 1 : request.y.size();
  s.y.resize(series);
  for (std::size_t i = 0; i < series; ++i) {
    if (!prepare(s.y[i], request.y[i])) return false;
    if (!s.pie) numbers_.series.push_back(request.y[i].text);
  }
  s.has_explode = s.pie && !request.explode.text.empty();
  if (s.has_explode && !prepare(s.explode, request.explode)) return false;

  s.cells.assign(columns.size(), Value{});
  s.by_text = TextGroups(series);
  s.by_number = NumberGroups(series);
  s.point_y.assign(series, std::nullopt);
  s.running.assign(series, Running{});
  return true;
}

bool GraphComputation::run(TableSource& source, const NumbersCallbacks& callbacks, bool strict,
                           DataProblem& problem) {
  State& s = *state_;
  std::string error;
  char buffer[kNumberTextSize];
  for (;;) {
    TableSource::Status status = source.next(error);
    if (status == TableSource::kEnd) break;
    if (status == TableSource::kError) {
      problem = {DataProblem::kData, error};
      return false;
    }
    ++s.rows;
    for (int c : s.columns) s.cells[static_cast<std::size_t>(c)] = source.value(c);
    const Value* cells = s.cells.data();
    Value x =
        s.has_x ? s.x.expression.evaluate(cells) : Value::of_number(static_cast<double>(s.rows));
    if (s.points) x = value_number(x);
    if (x.kind == Value::kMissing) {
      if (!s.note_missing(s.x, x, source, strict, problem)) return false;
      continue;
    }

    if (s.pie) {
      std::string_view label = value_text(x, buffer);
      auto it = s.slice_index.find(label);
      std::size_t at;
      if (it != s.slice_index.end()) {
        at = it->second;
      } else {
        at = s.slices.size();
        s.slices.push_back(SliceSum{std::string(label), 0, false});
        s.slice_index.emplace(s.slices.back().label, at);
      }
      Value size = value_number(s.y[0].expression.evaluate(cells));
      if (size.kind == Value::kMissing) {
        if (!s.note_missing(s.y[0], size, source, strict, problem)) return false;
      } else {
        s.slices[at].size += size.number;
      }
      if (s.has_explode) {
        Value e = s.explode.expression.evaluate(cells);
        if (e.kind == Value::kMissing) {
          if (!s.note_missing(s.explode, e, source, strict, problem)) return false;
        } else if (value_truth(e)) {
          s.slices[at].exploded = true;
        }
      }
      continue;
    }

    if (s.points) {
      for (std::size_t i = 0; i < s.y.size(); ++i) {
        Value v = value_number(s.y[i].expression.evaluate(cells));
        if (v.kind == Value::kMissing) {
          if (!s.note_missing(s.y[i], v, source, strict, problem)) return false;
          s.point_y[i].reset();
        } else {
          s.point_y[i] = v.number;
          s.running[i].add(x.number, v.number);
        }
      }
      if (callbacks.point) callbacks.point(Point{x.number, s.point_y});
      continue;
    }

    // Grouped: the categories are numbers as long as every X value is or converts to one.
    std::size_t by_text = 0, by_number = 0;
    double key = 0;
    bool numeric = x.kind == Value::kNumber;
    if (numeric) {
      key = x.number;
    } else if (x.kind == Value::kText) {
      numeric = text_to_number(x.text, key);
    }
    if (!numeric && s.all_numeric) {
      s.all_numeric = false;
      s.by_number.clear();
    }
    if (s.all_numeric) by_number = s.by_number.find_or_add(key == 0 ? 0.0 : key);
    if (!s.all_numeric || s.has_x) by_text = s.by_text.find_or_add(value_text(x, buffer));
    for (std::size_t i = 0; i < s.y.size(); ++i) {
      Value v = value_number(s.y[i].expression.evaluate(cells));
      if (v.kind == Value::kMissing) {
        if (!s.note_missing(s.y[i], v, source, strict, problem)) return false;
        continue;
      }
      if (s.all_numeric) s.by_number.add(by_number, i, v.number);
      if (!s.all_numeric || s.has_x) s.by_text.add(by_text, i, v.number);
    }
  }

  if (s.grouped) {
    GroupedNumbers& g = numbers_.grouped;
    g.numeric = s.all_numeric;
    g.values.assign(s.y.size(), {});
    if (s.all_numeric) {
      const std::vector<double>& keys = s.by_number.keys();
      std::vector<std::size_t> order(keys.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::sort(order.begin(), order.end(),
                [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
      for (std::size_t c : order) {
        g.numbers.push_back(keys[c]);
        g.labels.push_back(number_text(keys[c]));
        for (std::size_t i = 0; i < s.y.size(); ++i) g.values[i].push_back(s.by_number.value(c, i));
      }
    } else {
      g.labels = s.by_text.keys();
      for (std::size_t c = 0; c < g.labels.size(); ++c) {
        for (std::size_t i = 0; i < s.y.size(); ++i) g.values[i].push_back(s.by_text.value(c, i));
      }
    }
  }
  if (s.points && s.request.kind == GraphKind::kRegression) {
    for (const Running& r : s.running) numbers_.fits.push_back(r.fit());
  }

  auto warn = [&](const std::string& message) {
    if (callbacks.warning) callbacks.warning(message);
  };
  std::vector<Slot*> slots;
  if (s.has_x) slots.push_back(&s.x);
  for (Slot& y : s.y) slots.push_back(&y);
  if (s.has_explode) slots.push_back(&s.explode);
  for (Slot* slot : slots) {
    if (slot->missing == 0) continue;
    std::string message = slot->role + " expression " + quoted(slot->text) + ": no value for " +
                          plural(slot->missing, "row") + ", the first at " + slot->first_where +
                          " (" + std::string(missing_reason(slot->first_why)) + ")";
    if (slot == &s.x)
      message += slot->missing == 1 ? "; that row is left out" : "; those rows are left out";
    warn(message);
  }

  if (s.pie) {
    std::vector<const SliceSum*> kept;
    std::string left_out;
    std::size_t left_count = 0;
    for (const SliceSum& slice : s.slices) {
      if (slice.size > 0) {
        kept.push_back(&slice);
        continue;
      }
      ++left_count;
      if (left_count <= 10) left_out += (left_out.empty() ? "" : ", ") + quoted(slice.label);
    }
    if (left_count > 0) {
      if (left_count > 10) left_out += " and " + std::to_string(left_count - 10) + " more";
      std::string message = plural(left_count, "slice") + " left out, " +
                            (left_count == 1 ? "its total" : "their totals") +
                            " not above 0: " + left_out;
      if (strict) {
        problem = {DataProblem::kForm, message};
        return false;
      }
      warn(message);
    }
    std::vector<bool> stays(kept.size(), true);
    if (kept.size() > static_cast<std::size_t>(kMaxPieSlices)) {
      std::vector<std::size_t> order(kept.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(),
                       [&](std::size_t a, std::size_t b) { return kept[a]->size > kept[b]->size; });
      for (std::size_t rank = kMaxPieSlices - 1; rank < order.size(); ++rank)
        stays[order[rank]] = false;
    }
    PieSlice other{"Other", 0, false};
    bool any_other = false;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      if (stays[i]) {
        numbers_.slices.push_back(PieSlice{kept[i]->label, kept[i]->size, kept[i]->exploded});
      } else {
        any_other = true;
        other.size += kept[i]->size;
        other.exploded = other.exploded || kept[i]->exploded;
      }
    }
    if (any_other) numbers_.slices.push_back(other);
  }
  return true;
}

bool compute_graph_numbers(const GraphRequest& request, TableSource& source,
                           const NumbersCallbacks& callbacks, bool strict, GraphNumbers& numbers,
                           DataProblem& problem) {
  GraphComputation computation;
  if (!computation.compile(request, source.columns(), problem)) return false;
  if (!computation.run(source, callbacks, strict, problem)) return false;
  numbers = computation.numbers();
  return true;
}
