// A bounded choice of points by the hash of their ids, kept as a heap.
#include "data/compute/point_choice.h"

#include <algorithm>
#include <numeric>

namespace data {

namespace {

// A fixed mix of the 64 bits (a bijection, so no two ids tie), spreading consecutive ids
// all over the range.
std::uint64_t id_hash(std::uint64_t id) {
  std::uint64_t z = id + 0x9e3779b97f4a7c15;
  // An xor with its own right shift and a product with an odd constant modulo 2^64 can each be
  // undone, which keeps distinct ids distinct.
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
  z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
  return z ^ (z >> 31);
}

bool below(const auto& a, const auto& b) { return a.key < b.key; }

}  // namespace

PointChoice::PointChoice(std::size_t series_count, std::size_t capacity)
    : series_count_(series_count), capacity_(capacity) {}

void PointChoice::add(std::uint64_t id, double x, std::span<const std::optional<double>> ys) {
  ++seen_;
  offer(id, x, ys);
}

void PointChoice::offer(std::uint64_t id, double x, std::span<const std::optional<double>> ys) {
  if (capacity_ == 0) return;
  std::uint64_t key = id_hash(id);
  std::size_t slot;
  // Until full, slots are handed out in order of arrival, so heap_ and the three columns must grow
  // together.
  if (heap_.size() < capacity_) {
    slot = heap_.size();
    heap_.push_back({key, slot});
    ids_.push_back(0);
    xs_.push_back(0);
    ys_.resize(ys_.size() + series_count_);
  } else {
    // The front holds the largest kept key. With capacity 2 and keys 9 and 4 kept, 7 replaces 9,
    // and a later 8 is turned away.
    if (key >= heap_.front().key) return;
    std::pop_heap(heap_.begin(), heap_.end(), below<Entry, Entry>);
    slot = heap_.back().slot;
    heap_.back().key = key;
  }
  std::push_heap(heap_.begin(), heap_.end(), below<Entry, Entry>);
  ids_[slot] = id;
  xs_[slot] = x;
  for (std::size_t k = 0; k < series_count_; ++k) {
    // Gaps are written too, since a reused slot still holds the values of the point it replaces.
    ys_[slot * series_count_ + k] = k < ys.size() ? ys[k] : std::nullopt;
  }
}

void PointChoice::merge(const PointChoice& other) {
  // The points go through offer(), not add(), because this sum has already counted them.
  seen_ += other.seen_;
  for (std::size_t slot = 0; slot < other.ids_.size(); ++slot) {
    offer(other.ids_[slot], other.xs_[slot],
          std::span(other.ys_).subspan(slot * other.series_count_, other.series_count_));
  }
}

PointChoice::Chosen PointChoice::take() {
  std::vector<std::size_t> order(ids_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Slots follow arrival and replacement, so their indices are sorted by id, leaving the columns
  // in place.
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return ids_[a] < ids_[b]; });
  Chosen chosen;
  chosen.ys.assign(series_count_, {});
  for (std::size_t slot : order) {
    chosen.ids.push_back(ids_[slot]);
    chosen.xs.push_back(xs_[slot]);
    for (std::size_t k = 0; k < series_count_; ++k) {
      chosen.ys[k].push_back(ys_[slot * series_count_ + k]);
    }
  }
  // Cleared along with the columns because the next slot number is heap_.size(); seen_ keeps its
  // count.
  heap_.clear();
  ids_.clear();
  xs_.clear();
  ys_.clear();
  return chosen;
}

}  // namespace data
