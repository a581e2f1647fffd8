// The index of the distinct keys of a table's rows (category texts or numbers), each
// numbered in the order it was first added. An open-addressed table whose size is a power
// of two: a lookup costs a hash, a mask and, mostly, one comparison, where a node-based
// map divides by a prime and follows a pointer for every row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace data {

template <typename Key>
class KeyIndex {
 public:
  // The key as it is looked up: a std::string is found by its bytes.
  using Lookup = std::conditional_t<std::is_same_v<Key, std::string>, std::string_view, Key>;

  // The number of the key, added after the others when it is new.
  std::size_t find_or_add(Lookup key) {
    if (2 * (keys_.size() + 1) > slots_.size()) grow();
    std::uint64_t h = hash(key);
    std::size_t mask = slots_.size() - 1;
    for (std::size_t at = static_cast<std::size_t>(h) & mask;; at = (at + 1) & mask) {
      std::uint32_t slot = slots_[at];
      if (slot == 0) {
        keys_.emplace_back(key);
        hashes_.push_back(h);
        slots_[at] = static_cast<std::uint32_t>(keys_.size());
        return keys_.size() - 1;
      }
      if (hashes_[slot - 1] == h && keys_[slot - 1] == key) return slot - 1;
    }
  }
  // The keys by number.
  const std::vector<Key>& keys() const { return keys_; }
  std::size_t size() const { return keys_.size(); }
  void clear() { *this = KeyIndex(); }

 private:
  static std::uint64_t hash(Lookup key) {
    // Spread the bits so that the mask keeps well-mixed ones (std::hash of a number may be
    // the number itself).
    std::uint64_t h = std::hash<Lookup>{}(key);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
  }
  void grow() {
    std::vector<std::uint32_t> slots(slots_.empty() ? 16 : 2 * slots_.size(), 0);
    std::size_t mask = slots.size() - 1;
    for (std::size_t k = 0; k < keys_.size(); ++k) {
      std::size_t at = static_cast<std::size_t>(hashes_[k]) & mask;
      while (slots[at] != 0) at = (at + 1) & mask;
      slots[at] = static_cast<std::uint32_t>(k + 1);
    }
    slots_ = std::move(slots);
  }

  std::vector<std::uint32_t> slots_;  // a key's number + 1, or 0 for an empty slot
  std::vector<Key> keys_;
  std::vector<std::uint64_t> hashes_;  // by key number
};

}  // namespace data
