// The index of the distinct keys of a table's rows (category texts or numbers), each
// numbered in the order it was first added. An open-addressed table whose size is a power
// of two: a lookup costs a hash, a mask and, mostly, one comparison, where a node-based
// map divides by a prime and follows a pointer for every row.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
      if (hashes_[slot - 1] == h && same(keys_[slot - 1], key)) return slot - 1;
    }
  }
  // The keys by number.
  const std::vector<Key>& keys() const { return keys_; }
  std::size_t size() const { return keys_.size(); }
  void clear() { *this = KeyIndex(); }

 private:
  // A short text (most categories) is hashed, and compared, by two words that cover its
  // bytes, which costs a few instructions where a general hash or comparison of bytes
  // takes a call and a loop. With its length, the words tell the text.
  static void words_of(std::string_view key, std::uint64_t& a, std::uint64_t& b) {
    const char* p = key.data();
    std::size_t n = key.size();
    a = 0;
    b = 0;
    if (n >= 8) {
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p + n - 8, 8);
    } else if (n >= 4) {
      std::uint32_t x, y;
      std::memcpy(&x, p, 4);
      std::memcpy(&y, p + n - 4, 4);
      a = x;
      b = y;
    } else if (n > 0) {
      a = static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) << 8 |
          static_cast<unsigned char>(p[n - 1]) << 16;
    }
  }
  static std::uint64_t bytes_of(std::string_view key) {
    std::size_t n = key.size();
    if (n > 16) return std::hash<std::string_view>{}(key);
    std::uint64_t a, b;
    words_of(key, a, b);
    return (a * 0x9e3779b97f4a7c15ULL) ^ std::rotl(b, 31) ^ (n * 0xc2b2ae3d27d4eb4fULL);
  }
  static bool same(const Key& stored, Lookup key) {
    if constexpr (std::is_same_v<Lookup, std::string_view>) {
      if (stored.size() != key.size()) return false;
      if (key.size() > 16) return std::string_view(stored) == key;
      std::uint64_t a, b, c, d;
      words_of(stored, a, b);
      words_of(key, c, d);
      return a == c && b == d;
    } else {
      return stored == key;
    }
  }
  static std::uint64_t hash(Lookup key) {
    // Spread the bits so that the mask keeps well-mixed ones (std::hash of a number may be
    // the number itself).
    std::uint64_t h;
    if constexpr (std::is_same_v<Lookup, std::string_view>) {
      h = bytes_of(key);
    } else {
      h = std::hash<Lookup>{}(key);
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
  }
  // A few keys (most tables' categories) seldom share a slot in this many, so that a
  // lookup mostly takes the first slot it tries.
  static constexpr std::size_t kFirstSlots = 256;
  void grow() {
    std::vector<std::uint32_t> slots(slots_.empty() ? kFirstSlots : 2 * slots_.size(), 0);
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
