// The rule for what a table is, from its name and its first bytes.
#include "data/table_format.h"

#include "io/ascii_case.h"

using io::same_without_case;

namespace data {

namespace {

// The first 16 bytes of every SQLite database, its terminator included.
constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};

// The size is compared first because a shorter s would make the subtraction wrap and substr throw.
bool ends_without_case(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && same_without_case(s.substr(s.size() - tail.size()), tail);
}

}  // namespace

TableFormat table_format(std::string_view path, std::string_view head) {
  if (head == kSqliteHeader) return TableFormat::kSqlite;
  if (ends_without_case(path, ".tsv")) return TableFormat::kTsv;
  return TableFormat::kCsv;
}

char table_separator(TableFormat format) { return format == TableFormat::kTsv ? '\t' : ','; }

}  // namespace data
