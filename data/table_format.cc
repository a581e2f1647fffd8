// The rule for what a table is, from its name and its first bytes.
#include "data/table_format.h"

namespace {

// The first 16 bytes of every SQLite database, its terminator included.
constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};

bool ends_with_folded(std::string_view s, std::string_view lower_tail) {
  if (s.size() < lower_tail.size()) return false;
  s.remove_prefix(s.size() - lower_tail.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
    if (c != lower_tail[i]) return false;
  }
  return true;
}

}  // namespace

TableFormat table_format(std::string_view path, std::string_view head) {
  if (head == kSqliteHeader) return TableFormat::kSqlite;
  if (ends_with_folded(path, ".tsv")) return TableFormat::kTsv;
  return TableFormat::kCsv;
}

char table_separator(TableFormat format) { return format == TableFormat::kTsv ? '\t' : ','; }
