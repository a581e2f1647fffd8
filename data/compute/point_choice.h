// The points a scatter or regression graph draws when there are more than it can: those
// whose rows have the smallest values under a fixed hash of their ids. The choice depends
// only on which rows there are, not on the order they are read in nor on how they were
// split into partial choices merged afterwards, and is handed back in row order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace data {

class PointChoice {
 public:
  // Keeps at most capacity points, each with series_count values.
  PointChoice(std::size_t series_count, std::size_t capacity);

  // One point: id identifies its row and grows with the row order, the same however the
  // table is split (its row number, or where the row starts in its file); x, and each
  // series' y (nothing for a gap; missing ones at the end are gaps too).
  void add(std::uint64_t id, double x, std::span<const std::optional<double>> ys);

  // Adds the points another choice kept, and counts the points it saw; the two saw
  // different rows.
  void merge(const PointChoice& other);

  // The points added, here and in the choices merged.
  std::uint64_t seen() const { return seen_; }

  struct Chosen {
    std::vector<std::uint64_t> ids;
    std::vector<double> xs;
    std::vector<std::vector<std::optional<double>>> ys;  // ys[series][point]
  };
  // The chosen points, in row order; the choice is left empty.
  Chosen take();

 private:
  struct Entry {
    std::uint64_t key;  // the id's hash
    std::size_t slot;   // where its point is kept
  };
  void offer(std::uint64_t id, double x, std::span<const std::optional<double>> ys);

  std::size_t series_count_;
  std::size_t capacity_;
  std::uint64_t seen_ = 0;
  std::vector<Entry> heap_;  // the largest key first
  std::vector<std::uint64_t> ids_;
  std::vector<double> xs_;
  std::vector<std::optional<double>> ys_;  // series_count_ for each slot
};

}  // namespace data
