// Exact sums: a 128-bit fixed-point sum that follows the values' binary exponents, and a
// fixed-point accumulator over the whole double range when that is not enough.
#include "data/compute/exact_sum.h"

#include <bit>
#include <cmath>
#include <limits>

namespace data {

namespace {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 Uint128;

constexpr std::uint64_t kMinusZero = std::uint64_t{1} << 63;
// The exponent of a subnormal double's last bit: every double is an integer times a
// power of two no smaller than this.
constexpr int kLeastExponent = -1074;
// The most bits a value shifted into a small sum may have.
constexpr int kMostBits = 126;
constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;
// A small sum stays below this in magnitude.
constexpr Int128 kSmallLimit = Int128{1} << 126;
// A small sum is moved into a wide one in pieces of this many bits (three cover 128).
constexpr int kPieceBits = 43;

int leading_zeros(Uint128 x) {
  auto high = static_cast<std::uint64_t>(x >> 64);
  if (high != 0) return std::countl_zero(high);
  return 64 + std::countl_zero(static_cast<std::uint64_t>(x));
}

// The double nearest (negative ? -1 : 1) * (magnitude + a little when sticky) *
// 2^exponent, ties to even; magnitude is not 0, and when sticky it has more than 55 bits.
double rounded(bool negative, Uint128 magnitude, int exponent, bool sticky) {
  int bits = 128 - leading_zeros(magnitude);
  if (bits > 53) {
    int shift = bits - 53;
    Uint128 rest = magnitude & ((Uint128{1} << shift) - 1);
    Uint128 half = Uint128{1} << (shift - 1);
    magnitude >>= shift;
    exponent += shift;
    if (rest > half || (rest == half && (sticky || (magnitude & 1) != 0))) ++magnitude;
  }
  // Exact, or infinity beyond the double range: the significand has at most 53 bits, and
  // a result below the normal range has its bits at exponents of kLeastExponent or more.
  double r = std::ldexp(static_cast<double>(static_cast<std::uint64_t>(magnitude)), exponent);
  return negative ? -r : r;
}

}  // namespace

// A fixed-point integer with its last bit at 2^kLeastExponent, in chunks of 32 bits each
// kept in a signed 64-bit word, so that adds need no carry: the carries are propagated
// every kAddsBetweenCarries adds, before any word can overflow. The top word holds the
// sign and whatever is above the chunks below it.
struct ExactSum::Wide {
  // 2172 bits: a small sum at the largest exponent, with room above it.
  static constexpr int kChunks = 69;
  // Each add changes a word by less than 2^53: 512 of them stay below 2^62.
  static constexpr int kAddsBetweenCarries = 512;

  std::int64_t chunk[kChunks] = {};
  int adds_left = kAddsBetweenCarries;

  // Adds mantissa * 2^(position + kLeastExponent); mantissa < 2^53, position >= 0.
  void add(std::uint64_t mantissa, bool negative, int position) {
    if (adds_left-- == 0) carry();
    int at = position >> 5;
    int shift = position & 31;
    // Negated without a branch: the signs of summed values are often random.
    std::uint64_t sign = -static_cast<std::uint64_t>(negative);
    std::uint64_t low = (mantissa << shift) & 0xffffffff;
    std::uint64_t high = mantissa >> (32 - shift);
    chunk[at] += static_cast<std::int64_t>((low ^ sign) - sign);
    chunk[at + 1] += static_cast<std::int64_t>((high ^ sign) - sign);
  }

  // Every chunk but the top one into [0, 2^32).
  void carry() {
    std::int64_t c = 0;
    for (int i = 0; i < kChunks - 1; ++i) {
      std::int64_t v = chunk[i] + c;
      chunk[i] = v & 0xffffffff;
      c = v >> 32;
    }
    chunk[kChunks - 1] += c;
    adds_left = kAddsBetweenCarries - 1;
  }

  double value() const {
    Wide w = *this;
    w.carry();
    bool negative = w.chunk[kChunks - 1] < 0;
    if (negative) {
      for (std::int64_t& c : w.chunk) c = -c;
      w.carry();
    }
    // The magnitude is below 2^(64 + 1024 - kLeastExponent), so the top chunk is 0 now.
    int top = kChunks - 1;
    while (top >= 0 && w.chunk[top] == 0) --top;
    if (top < 0) return 0;
    int base = top >= 3 ? top - 3 : 0;
    Uint128 magnitude = 0;
    for (int i = top; i >= base; --i) {
      magnitude = (magnitude << 32) | static_cast<std::uint32_t>(w.chunk[i]);
    }
    bool sticky = false;
    for (int i = 0; i < base; ++i) sticky = sticky || w.chunk[i] != 0;
    return rounded(negative, magnitude, 32 * base + kLeastExponent, sticky);
  }
};

std::size_t ExactSum::wide_size() { return sizeof(Wide); }

ExactSum::ExactSum(const ExactSum& other) : exponent_(other.exponent_), flags_(other.flags_) {
  if (other.wide()) {
    wide_ = new Wide(*other.wide_);
  } else {
    words_[0] = other.words_[0];
    words_[1] = other.words_[1];
  }
}

ExactSum::ExactSum(ExactSum&& other) noexcept { take(other); }

void ExactSum::take(ExactSum& other) noexcept {
  exponent_ = other.exponent_;
  flags_ = other.flags_;
  if (other.wide()) {
    wide_ = other.wide_;
  } else {
    words_[0] = other.words_[0];
    words_[1] = other.words_[1];
  }
  other.flags_ = 0;
  other.words_[0] = other.words_[1] = 0;
  other.exponent_ = kNoExponent;
}

ExactSum& ExactSum::operator=(const ExactSum& other) {
  if (this != &other) *this = ExactSum(other);
  return *this;
}

ExactSum& ExactSum::operator=(ExactSum&& other) noexcept {
  if (this == &other) return *this;
  if (wide()) delete wide_;
  take(other);
  return *this;
}

ExactSum::~ExactSum() {
  if (wide()) delete wide_;
}

bool ExactSum::small_add(std::uint64_t mantissa, bool negative, int exponent) {
  Int128 sum = static_cast<Int128>((Uint128{words_[1]} << 64) | words_[0]);
  Int128 term;
  if (sum == 0) {
    term = mantissa;
  } else if (exponent >= exponent_) {
    int up = exponent - exponent_;
    if (up + std::bit_width(mantissa) > kMostBits) return false;
    term = static_cast<Int128>(Uint128{mantissa} << up);
    exponent = exponent_;
  } else {
    int up = exponent_ - exponent;
    if (up > 126) return false;
    auto shifted = static_cast<Int128>(static_cast<Uint128>(sum) << up);
    if ((shifted >> up) != sum) return false;
    sum = shifted;
    term = mantissa;
  }
  if (negative) term = -term;
  Int128 result;
  if (__builtin_add_overflow(sum, term, &result) || result >= kSmallLimit ||
      result < -kSmallLimit) {
    return false;
  }
  words_[0] = static_cast<std::uint64_t>(result);
  words_[1] = static_cast<std::uint64_t>(static_cast<Uint128>(result) >> 64);
  exponent_ = exponent;
  return true;
}

void ExactSum::spill() {
  Int128 sum = static_cast<Int128>((Uint128{words_[1]} << 64) | words_[0]);
  Wide* w = new Wide();
  bool negative = sum < 0;
  Uint128 magnitude = negative ? -static_cast<Uint128>(sum) : static_cast<Uint128>(sum);
  for (int piece = 0; magnitude != 0; ++piece) {
    auto bits = static_cast<std::uint64_t>(magnitude & ((Uint128{1} << kPieceBits) - 1));
    if (bits != 0) w->add(bits, negative, exponent_ + piece * kPieceBits - kLeastExponent);
    magnitude >>= kPieceBits;
  }
  wide_ = w;
  flags_ |= kWide;
  exponent_ = kNoExponent;
}

void ExactSum::add_bits(std::uint64_t mantissa, bool negative, int exponent) {
  if (!wide()) {
    if (small_add(mantissa, negative, exponent)) return;
    spill();
  }
  wide_->add(mantissa, negative, exponent - kLeastExponent);
}

void ExactSum::add_slowly(double value) {
  auto bits = std::bit_cast<std::uint64_t>(value);
  bool negative = (bits >> 63) != 0;
  int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t mantissa = bits & kFraction;
  if (biased == 0x7ff) {
    flags_ |= kAny | kNotMinusZero;
    flags_ |= mantissa != 0 ? kNaN : negative ? kMinusInfinity : kPlusInfinity;
    return;
  }
  flags_ |= kAny;
  if (bits != kMinusZero) flags_ |= kNotMinusZero;
  int exponent = kLeastExponent;
  if (biased != 0) {
    mantissa |= kFraction + 1;
    exponent = biased - 1075;
  } else if (mantissa == 0) {
    return;
  }
  if (wide()) {
    wide_->add(mantissa, negative, exponent - kLeastExponent);
    return;
  }
  int zeros = std::countr_zero(mantissa);
  add_bits(mantissa >> zeros, negative, exponent + zeros);
}

void ExactSum::merge(const ExactSum& other) {
  flags_ |= other.flags_ & ~kWide;
  if (other.wide()) {
    if (!wide()) spill();
    Wide theirs = *other.wide_;
    theirs.carry();
    wide_->carry();
    for (int i = 0; i < Wide::kChunks; ++i) wide_->chunk[i] += theirs.chunk[i];
    wide_->carry();
    return;
  }
  Int128 sum = static_cast<Int128>((Uint128{other.words_[1]} << 64) | other.words_[0]);
  bool negative = sum < 0;
  Uint128 magnitude = negative ? -static_cast<Uint128>(sum) : static_cast<Uint128>(sum);
  for (int piece = 0; magnitude != 0; ++piece) {
    auto bits = static_cast<std::uint64_t>(magnitude & ((Uint128{1} << kPieceBits) - 1));
    if (bits != 0) add_bits(bits, negative, other.exponent_ + piece * kPieceBits);
    magnitude >>= kPieceBits;
  }
}

double ExactSum::value() const {
  if ((flags_ & kNaN) != 0 ||
      (flags_ & (kPlusInfinity | kMinusInfinity)) == (kPlusInfinity | kMinusInfinity)) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  if ((flags_ & kPlusInfinity) != 0) return std::numeric_limits<double>::infinity();
  if ((flags_ & kMinusInfinity) != 0) return -std::numeric_limits<double>::infinity();
  double r = 0;
  if (wide()) {
    r = wide_->value();
  } else {
    Int128 sum = static_cast<Int128>((Uint128{words_[1]} << 64) | words_[0]);
    if (sum != 0) {
      bool negative = sum < 0;
      r = rounded(negative, negative ? -static_cast<Uint128>(sum) : static_cast<Uint128>(sum),
                  exponent_, false);
    }
  }
  if (r == 0 && (flags_ & (kAny | kNotMinusZero)) == kAny) return -0.0;
  return r;
}

bool ExactSum::terms(std::vector<double>& out) const {
  out.clear();
  ExactSum rest = *this;
  for (;;) {
    double v = rest.value();
    if (v == 0) return true;
    if (!std::isfinite(v)) {
      out.clear();
      return false;
    }
    out.push_back(v);
    rest.add(-v);
  }
}

}  // namespace data
