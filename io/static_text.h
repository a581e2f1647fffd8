// Texts built at compile time from other constant texts and kept for the whole run: for a
// text that must be a constant (a command's summary in a constant table) yet is made from
// a table written elsewhere.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace io {

namespace detail {

template <const std::string_view&... parts>
inline constexpr auto kJoinedChars = [] {
  std::array<char, (parts.size() + ... + 0)> chars{};
  std::size_t at = 0;
  ((std::copy(parts.begin(), parts.end(), chars.begin() + static_cast<std::ptrdiff_t>(at)),
    at += parts.size()),
   ...);
  return chars;
}();

// The words as a sentence lists them: "a", "a or b", "a, b or c".
template <const auto& words>
constexpr std::size_t listed_size() {
  std::size_t size = 0;
  for (std::string_view w : words) size += w.size();
  std::size_t n = words.size();
  return size + (n < 2 ? 0 : 2 * (n - 2) + 4);
}

template <const auto& words>
inline constexpr auto kListedChars = [] {
  std::array<char, listed_size<words>()> chars{};
  auto at = chars.begin();
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string_view between = i == 0 ? "" : i + 1 == words.size() ? " or " : ", ";
    at = std::copy(between.begin(), between.end(), at);
    at = std::copy(words[i].begin(), words[i].end(), at);
  }
  return chars;
}();

}  // namespace detail

// The parts one after another.
template <const std::string_view&... parts>
inline constexpr std::string_view kJoined{detail::kJoinedChars<parts...>.data(),
                                          detail::kJoinedChars<parts...>.size()};

// An array of words listed as a sentence lists them: "a, b or c".
template <const auto& words>
inline constexpr std::string_view kListed{detail::kListedChars<words>.data(),
                                          detail::kListedChars<words>.size()};

}  // namespace io
