// An exact sum of doubles: the result is the double nearest the exact sum of every value
// added (ties to even), so it is the same whatever the order of the values or how they
// were split into partial sums. A sum starts small (24 bytes, a few nanoseconds a value,
// as bench/exact_sum.sh measures) and spills to a wide fixed-point accumulator covering
// the whole double range only when the values it holds span too many binary digits.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace data {

class ExactSum {
 public:
  ExactSum() = default;
  ExactSum(const ExactSum& other);
  ExactSum(ExactSum&& other) noexcept;
  ExactSum& operator=(const ExactSum& other);
  ExactSum& operator=(ExactSum&& other) noexcept;
  ~ExactSum();

  // Adds a value. An infinity or a NaN is kept aside and decides value() as IEEE
  // arithmetic would (infinity, or NaN for a NaN or for infinities of both signs).
  void add(double value) {
    // The common case inline: a normal value whose bits fall within the small sum's.
    auto bits = std::bit_cast<std::uint64_t>(value);
    std::uint64_t biased = (bits >> 52) & 0x7ff;
    auto up = static_cast<std::uint64_t>(static_cast<std::int64_t>(biased) - 1075 - exponent_);
    if (biased - 1 < 0x7fe && up <= kMostUp) {
      // The value's 53 bits shifted up, in two words (plain 64-bit arithmetic keeps the
      // sum in registers), and added as they are or, for a negative value, inverted with
      // a carry in.
      std::uint64_t mantissa = (bits & kFraction) | (kFraction + 1);
      std::uint64_t low = up < 64 ? mantissa << up : 0;
      std::uint64_t high = up < 64 ? (mantissa >> 1) >> (63 - up) : mantissa << (up - 64);
      std::uint64_t sign = -(bits >> 63);
      low ^= sign;
      high ^= sign;
      std::uint64_t sum = words_[0] + low;
      std::uint64_t carry = sum < low;
      std::uint64_t with_one = sum + (sign & 1);
      carry += with_one < sum;
      words_[0] = with_one;
      // Both were below 2^126 in magnitude: the sum cannot overflow.
      words_[1] += high + carry;
      if (((words_[1] + (std::uint64_t{1} << 62)) >> 63) != 0) spill();
      return;
    }
    add_slowly(value);
  }

  // Adds another sum (a partial result over other values), exactly.
  void merge(const ExactSum& other);

  // The double nearest the exact sum, ties to even. +-infinity when the exact sum is
  // beyond the double range (an intermediate sum beyond it that the values come back
  // from is no overflow); the caller tells a result that is not a finite number with
  // std::isfinite. The sum of nothing is +0; -0 only when every value added was -0.
  double value() const;

  // Values whose sum is exactly this sum, the largest first, each the double nearest
  // what the ones before it leave (so at most a few for a sum of nearby values); none
  // for an exact zero. False, with nothing, when the sum is not a finite number.
  bool terms(std::vector<double>& out) const;

  // Whether the sum holds a wide accumulator, and the bytes one takes on the heap (for
  // tests and the bench).
  bool wide() const { return (flags_ & kWide) != 0; }
  static std::size_t wide_size();

 private:
  struct Wide;
  static constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;
  // exponent_ while the sum has no exponent (it is empty, or wide): no value falls
  // within it, so every add takes the slow way.
  static constexpr std::int32_t kNoExponent = 1 << 20;
  // How far above the small sum's last bit a value's last bit may be for add() to add it
  // inline: its 53 bits then stay below 2^124.
  static constexpr std::uint64_t kMostUp = 71;
  enum Flag : std::uint32_t {
    kWide = 1,
    kNaN = 2,
    kPlusInfinity = 4,
    kMinusInfinity = 8,
    kNotMinusZero = 16,  // a value other than -0 was added
    kAny = 32,           // a value was added
  };

  // add() for every case.
  void add_slowly(double value);
  // Adds mantissa * 2^exponent (mantissa below 2^53) to the small sum; false, with the
  // sum unchanged, when the result would not fit in it (below 2^126 in magnitude).
  bool small_add(std::uint64_t mantissa, bool negative, int exponent);
  // Takes other's sum, leaving it empty; this one holds no wide accumulator.
  void take(ExactSum& other) noexcept;
  // Moves the small sum into a wide accumulator.
  void spill();
  // Adds mantissa * 2^exponent to whichever accumulator the sum has.
  void add_bits(std::uint64_t mantissa, bool negative, int exponent);

  // Small: the sum is the 128-bit two's complement integer words_[1]:words_[0] times
  // 2^exponent_, below 2^126 in magnitude; the value that gave it an exponent set kAny
  // and kNotMinusZero. Wide: wide_ holds it.
  union {
    std::uint64_t words_[2] = {0, 0};
    Wide* wide_;
  };
  std::int32_t exponent_ = kNoExponent;
  std::uint32_t flags_ = 0;
};

}  // namespace data
