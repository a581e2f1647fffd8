// An exact sum of doubles: the result is the double nearest the exact sum of every value
// added (ties to even), so it is the same whatever the order of the values or how they
// were split into partial sums. A sum starts small (24 bytes, about the cost of a naive
// sum) and spills to a wide fixed-point accumulator covering the whole double range only
// when the values it holds span too many binary digits.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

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
    if (biased - 1 < 0x7fe && up <= 126 - 53) {
      Uint128 term = static_cast<Uint128>((bits & kFraction) | (kFraction + 1)) << up;
      Uint128 sign = -static_cast<Uint128>(bits >> 63);
      Int128 sum = static_cast<Int128>((static_cast<Uint128>(words_[1]) << 64) | words_[0]);
      Int128 result;
      if (!__builtin_add_overflow(sum, static_cast<Int128>((term ^ sign) - sign), &result)) {
        words_[0] = static_cast<std::uint64_t>(result);
        words_[1] = static_cast<std::uint64_t>(static_cast<Uint128>(result) >> 64);
        return;
      }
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
  __extension__ typedef __int128 Int128;
  __extension__ typedef unsigned __int128 Uint128;
  static constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;
  // exponent_ while the sum has no exponent (it is empty, or wide): no value falls
  // within it, so every add takes the slow way.
  static constexpr std::int32_t kNoExponent = 1 << 20;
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
  // sum unchanged, when the result would not fit in it.
  bool small_add(std::uint64_t mantissa, bool negative, int exponent);
  // Takes other's sum, leaving it empty; this one holds no wide accumulator.
  void take(ExactSum& other) noexcept;
  // Moves the small sum into a wide accumulator.
  void spill();
  // Adds mantissa * 2^exponent to whichever accumulator the sum has.
  void add_bits(std::uint64_t mantissa, bool negative, int exponent);

  // Small: the sum is the 128-bit two's complement integer words_[1]:words_[0] times
  // 2^exponent_; any value but -0 added to it set kAny and kNotMinusZero first. Wide:
  // wide_ holds it.
  union {
    std::uint64_t words_[2] = {0, 0};
    Wide* wide_;
  };
  std::int32_t exponent_ = kNoExponent;
  std::uint32_t flags_ = 0;
};
