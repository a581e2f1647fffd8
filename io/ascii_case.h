// The case of ASCII letters, folded the same way whatever the locale: only a-z and A-Z
// change, every other byte stays as it is. Names, keywords, column names and file name
// extensions are all compared this way.
#pragma once

#include <string_view>

namespace io {

constexpr char ascii_upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether two texts are the same when the case of a-z and A-Z is not told apart.
constexpr bool same_without_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

}  // namespace io
