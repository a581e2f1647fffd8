// What kind of table a data source is: the one rule that every command reading a table
// follows, so that a file is read alike by grf data, grf render and grf export.
#pragma once

#include <cstddef>
#include <string_view>

namespace data {

enum class TableFormat { kCsv, kTsv, kSqlite };

// How many of a file's first bytes the rule looks at.
inline constexpr std::size_t kTableHeadSize = 16;

// The format of the table named path whose first bytes are head (up to kTableHeadSize of
// them; none for standard input or a file that is not regular): an SQLite database when
// head is the SQLite header, else TSV when the name ends in ".tsv" in any case, else CSV.
TableFormat table_format(std::string_view path, std::string_view head);

// The field separator of a delimited format: a tab for TSV, a comma for CSV.
char table_separator(TableFormat format);

}  // namespace data
