// Exact arithmetic for the tests of exact sums and fits, made as plainly as possible so it
// shares nothing with the code under test: signed integers of any size as a sign and
// 32-bit digits, and doubles read as integers times 2^-1074 (every double is one).
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace data {

class BigInt {
 public:
  BigInt() = default;
  explicit BigInt(std::uint64_t v) {
    while (v != 0) {
      digits_.push_back(static_cast<std::uint32_t>(v));
      v >>= 32;
    }
  }

  // d * 2^1074, exactly; d finite.
  static BigInt of_double(double d) {
    auto bits = std::bit_cast<std::uint64_t>(d);
    int biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int shift = 0;
    if (biased != 0) {
      mantissa |= std::uint64_t{1} << 52;
      shift = biased - 1;
    }
    BigInt r = BigInt(mantissa).shifted(shift);
    r.negative_ = (bits >> 63) != 0 && !r.digits_.empty();
    return r;
  }

  bool zero() const { return digits_.empty(); }
  bool negative() const { return negative_; }

  BigInt operator-() const {
    BigInt r = *this;
    r.negative_ = !zero() && !negative_;
    return r;
  }
  BigInt operator+(const BigInt& o) const {
    if (negative_ == o.negative_) return with_sign(add(digits_, o.digits_), negative_);
    if (less(digits_, o.digits_)) return with_sign(subtract(o.digits_, digits_), o.negative_);
    return with_sign(subtract(digits_, o.digits_), negative_);
  }
  BigInt operator-(const BigInt& o) const { return *this + -o; }
  BigInt operator*(const BigInt& o) const {
    std::vector<std::uint32_t> r(digits_.size() + o.digits_.size(), 0);
    for (std::size_t i = 0; i < digits_.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < o.digits_.size(); ++j) {
        std::uint64_t t = std::uint64_t{digits_[i]} * o.digits_[j] + r[i + j] + carry;
        r[i + j] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
      }
      for (std::size_t k = i + o.digits_.size(); carry != 0; ++k) {
        std::uint64_t t = std::uint64_t{r[k]} + carry;
        r[k] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
      }
    }
    return with_sign(std::move(r), negative_ != o.negative_);
  }
  bool operator==(const BigInt& o) const = default;

  // The double nearest this * 2^exponent, ties to even, for a result in the normal range
  // or one whose bits all lie at or above 2^-1074.
  double to_double(int exponent) const {
    if (zero()) return 0;
    int length = bit_length();
    std::uint64_t top = 0;
    int kept = std::min(length, 53);
    for (int i = 0; i < kept; ++i) top = (top << 1) | bit(length - 1 - i);
    if (length > 53) {
      bool round_bit = bit(length - 54) != 0;
      bool below = false;
      for (int i = 0; i < length - 54 && !below; ++i) below = bit(i) != 0;
      if (round_bit && (below || (top & 1) != 0)) ++top;
    }
    double r = std::ldexp(static_cast<double>(top), exponent + length - kept);
    return negative_ ? -r : r;
  }

 private:
  static BigInt with_sign(std::vector<std::uint32_t> digits, bool negative) {
    while (!digits.empty() && digits.back() == 0) digits.pop_back();
    BigInt r;
    r.digits_ = std::move(digits);
    r.negative_ = negative && !r.digits_.empty();
    return r;
  }
  static bool less(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    return std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
  }
  static std::vector<std::uint32_t> add(const std::vector<std::uint32_t>& a,
                                        const std::vector<std::uint32_t>& b) {
    std::vector<std::uint32_t> r(std::max(a.size(), b.size()) + 1, 0);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < r.size(); ++i) {
      std::uint64_t t = carry + (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
      r[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    return r;
  }
  // a - b for a >= b.
  static std::vector<std::uint32_t> subtract(const std::vector<std::uint32_t>& a,
                                             const std::vector<std::uint32_t>& b) {
    std::vector<std::uint32_t> r(a.size(), 0);
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      std::int64_t t = std::int64_t{a[i]} - (i < b.size() ? b[i] : 0) - borrow;
      borrow = t < 0 ? 1 : 0;
      r[i] = static_cast<std::uint32_t>(t + (borrow << 32));
    }
    return r;
  }
  BigInt shifted(int bits) const {
    std::vector<std::uint32_t> r(static_cast<std::size_t>(bits / 32), 0);
    std::uint64_t carry = 0;
    for (std::uint32_t d : digits_) {
      std::uint64_t t = (std::uint64_t{d} << (bits % 32)) | carry;
      r.push_back(static_cast<std::uint32_t>(t));
      carry = t >> 32;
    }
    r.push_back(static_cast<std::uint32_t>(carry));
    return with_sign(std::move(r), negative_);
  }
  int bit_length() const {
    return static_cast<int>(32 * digits_.size()) - std::countl_zero(digits_.back());
  }
  std::uint64_t bit(int i) const {
    return (digits_[static_cast<std::size_t>(i / 32)] >> (i % 32)) & 1;
  }

  bool negative_ = false;
  std::vector<std::uint32_t> digits_;  // least significant first, no zero at the top
};

// The double nearest the exact sum of values (all finite), ties to even: +-infinity
// beyond the double range, +0 for an exact 0 (the sign of a sum of -0s is not checked
// here).
inline double exact_sum_of(const std::vector<double>& values) {
  BigInt sum;
  for (double v : values) sum = sum + BigInt::of_double(v);
  return sum.to_double(-1074);
}

}  // namespace data
