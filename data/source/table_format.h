// What kind of table a data source is: the one rule that every command reading a table
// follows, so that a file is read alike by grf data, grf render and grf export.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "io/ascii_case.h"
#include "io/static_text.h"

namespace data {

enum class TableFormat {
  kCsv,
  kTsv,
  kJson,    // an array of objects
  kNdjson,  // one object per line
  kDbf,
  kSqlite,
  kPostgresql,  // a database server, named by a URL or a keyword string
  // Compressed: the table inside is told by the same rule.
  kGzip,
  kZstd,
  // Recognised and refused (see refused_format_advice).
  kZip,
  kParquet,
  kPdf,
};

// How many of a file's first bytes the rule looks at.
inline constexpr std::size_t kTableHeadSize = 64;

// The format of the table named path whose first bytes are head (up to kTableHeadSize of
// them), by content first and name second: the SQLite header, the gzip and zstd magic
// numbers, a zip archive, Parquet's "PAR1" and a PDF's "%PDF-"; then a name ending in
// ".dbf" (any case), whose header the DBF source checks; then JSON when the first byte after
// blanks and a UTF-8 byte-order mark is '[', NDJSON when it is '{' or the name ends in
// ".ndjson" or ".jsonl"; then TSV for a name ending in ".tsv"; else CSV.
TableFormat table_format(std::string_view path, std::string_view head);

// The name of a compressed table without its compression's extension (".gz", ".zst"...),
// for telling the table inside by its name.
std::string_view without_compression_extension(std::string_view path, TableFormat compression);

// The formats a user may name (--data-format), by name.
inline constexpr std::array<std::string_view, 6> kTableFormatNames = {"csv",    "tsv", "json",
                                                                      "ndjson", "dbf", "sqlite"};
// The same formats as a sentence names them, in the same order.
inline constexpr std::array<std::string_view, kTableFormatNames.size()> kTableFormatShownNames = {
    "CSV", "TSV", "JSON", "NDJSON", "DBF", "SQLite"};
static_assert([] {
  for (std::size_t i = 0; i < kTableFormatNames.size(); ++i) {
    if (!io::same_without_case(kTableFormatNames[i], kTableFormatShownNames[i])) return false;
  }
  return true;
}());
// Every kind of table that is read, as a sentence names it: those formats, and PostgreSQL's
// databases, which are told by their names alone.
inline constexpr auto kTableKindNames = [] {
  std::array<std::string_view, kTableFormatShownNames.size() + 1> names{};
  std::copy(kTableFormatShownNames.begin(), kTableFormatShownNames.end(), names.begin());
  names.back() = "PostgreSQL";
  return names;
}();
// "CSV, TSV, JSON, NDJSON, DBF, SQLite or PostgreSQL", for help texts.
inline constexpr std::string_view kTableKinds = io::kListed<kTableKindNames>;

// The format a name of kTableFormatNames stands for; nothing for any other name.
std::optional<TableFormat> table_format_named(std::string_view name);

// What to do with a table in a format that is recognised but not read; empty for the
// formats that are read.
std::string_view refused_format_advice(TableFormat format);

// The field separator of a delimited format: a tab for TSV, a comma for CSV.
char table_separator(TableFormat format);

}  // namespace data
