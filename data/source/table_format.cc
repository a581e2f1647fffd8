// The rule for what a table is, from its name and its first bytes.
#include "data/source/table_format.h"

#include "io/ascii_case.h"

using io::same_without_case;

namespace data {

namespace {

// The first 16 bytes of every SQLite database, its terminator included.
constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};
constexpr std::string_view kGzipMagic{"\x1f\x8b"};
constexpr std::string_view kZstdMagic{"\x28\xb5\x2f\xfd"};
constexpr std::string_view kZipMagic{"PK\x03\x04"};
constexpr std::string_view kEmptyZipMagic{"PK\x05\x06"};
constexpr std::string_view kParquetMagic{"PAR1"};
constexpr std::string_view kPdfMagic{"%PDF-"};
constexpr std::string_view kByteOrderMark{"\xef\xbb\xbf"};

bool ends_without_case(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && same_without_case(s.substr(s.size() - tail.size()), tail);
}

// The first byte after blanks and a byte-order mark; 0 when the head holds none.
char first_byte(std::string_view head) {
  if (head.starts_with(kByteOrderMark)) head.remove_prefix(kByteOrderMark.size());
  for (char c : head) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return c;
  }
  return 0;
}

}  // namespace

TableFormat table_format(std::string_view path, std::string_view head) {
  if (head.starts_with(kSqliteHeader)) return TableFormat::kSqlite;
  if (head.starts_with(kGzipMagic)) return TableFormat::kGzip;
  if (head.starts_with(kZstdMagic)) return TableFormat::kZstd;
  if (head.starts_with(kZipMagic) || head.starts_with(kEmptyZipMagic)) return TableFormat::kZip;
  if (head.starts_with(kParquetMagic)) return TableFormat::kParquet;
  if (head.starts_with(kPdfMagic)) return TableFormat::kPdf;
  // The name says DBF, which has no magic number: one whose header does not hold is a
  // damaged table, refused as such when it is opened, never read as text.
  if (ends_without_case(path, ".dbf")) return TableFormat::kDbf;
  char first = first_byte(head);
  if (first == '[') return TableFormat::kJson;
  if (first == '{' || ends_without_case(path, ".ndjson") || ends_without_case(path, ".jsonl")) {
    return TableFormat::kNdjson;
  }
  if (ends_without_case(path, ".tsv")) return TableFormat::kTsv;
  return TableFormat::kCsv;
}

std::string_view without_compression_extension(std::string_view path, TableFormat compression) {
  const std::string_view gzip[] = {".gz", ".gzip"};
  const std::string_view zstd[] = {".zst", ".zstd"};
  for (std::string_view tail : compression == TableFormat::kGzip ? gzip : zstd) {
    if (ends_without_case(path, tail)) return path.substr(0, path.size() - tail.size());
  }
  return path;
}

std::optional<TableFormat> table_format_named(std::string_view name) {
  constexpr TableFormat kFormats[] = {TableFormat::kCsv,  TableFormat::kTsv,
                                      TableFormat::kJson, TableFormat::kNdjson,
                                      TableFormat::kDbf,  TableFormat::kSqlite};
  static_assert(std::size(kFormats) == kTableFormatNames.size());
  for (std::size_t i = 0; i < kTableFormatNames.size(); ++i) {
    if (name == kTableFormatNames[i]) return kFormats[i];
  }
  return std::nullopt;
}

std::string_view refused_format_advice(TableFormat format) {
  switch (format) {
    case TableFormat::kZip:
      return "is a zip archive (as spreadsheets are), which is not read: save the sheet as CSV, "
             "or unpack the table";
    case TableFormat::kParquet:
      return "is a Parquet file, which is not read: export it as CSV or NDJSON";
    case TableFormat::kPdf:
      return "is a PDF document, not a table: export its table as CSV";
    default:
      return {};
  }
}

char table_separator(TableFormat format) { return format == TableFormat::kTsv ? '\t' : ','; }

}  // namespace data
