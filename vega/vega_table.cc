// The tables Vega reads; a CSV table read to its end, and the first of what the reader met
// that Vega reads otherwise (a row of another width than the header, which Vega fills or
// cuts, stops it); a JSON table's values, one at a time.
#include "vega/vega_table.h"

#include <cmath>

#include "io/ascii_case.h"
#include "vega/vega_chart.h"

using data::CsvFact;
using data::CsvFacts;
using data::CsvReader;
using data::GraphRequest;
using data::TableFormat;
using data::TableOrigin;
using data::TableSource;
using data::text_to_number;
using data::Value;
using io::same_without_case;

namespace vega {

namespace {

// Ends the refusals of transforms_refusal and vega_reads_json_otherwise. vega_reads_otherwise
// gives the place alone, without this advice.
constexpr const char* kInline = "; give --inline to embed the numbers instead";

// What the chart's steps rely on, broken by a text.
constexpr const char* kBeyondBmp =
    "a character beyond U+FFFF, which Vega orders differently from its bytes in comparisons";
constexpr const char* kBeyondAscii =
    "text that is not ASCII, where LEFT, RIGHT and SUBSTR count bytes and Vega counts "
    "characters";

std::string at_line(long line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

// The cast matters where char is signed: a byte such as 0xc3 would there be negative and pass as
// not above 0x7f.
bool is_ascii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) > 0x7f) return false;
  }
  return true;
}

// Whether the UTF-8 text holds a character beyond U+FFFF (a four-byte sequence).
bool beyond_bmp(std::string_view text) {
  for (char c : text) {
    // One byte decides without decoding: in UTF-8 the later bytes of a sequence lie in 0x80 to
    // 0xbf, and only four-byte sequences start at 0xf0 or above.
    if (static_cast<unsigned char>(c) >= 0xf0) return true;
  }
  return false;
}

}  // namespace

std::string transforms_refusal(const TableOrigin& origin) {
  // Compression is asked before the format, so a compressed DBF table is refused as compressed.
  if (origin.compressed)
    return std::string("--transforms: Vega cannot read a compressed table") + kInline;
  // The formats that break out still have to pass the test for a regular file below. The others
  // return here, so a PostgreSQL table is refused as a database although it is no regular file
  // either.
  switch (origin.format) {
    case TableFormat::kCsv:
    case TableFormat::kTsv:
    case TableFormat::kJson:
      break;
    case TableFormat::kNdjson:
      return std::string("--transforms: Vega reads a JSON array, not one object per line") +
             kInline;
    case TableFormat::kDbf:
      return std::string("--transforms: Vega cannot read a DBF table") + kInline;
    case TableFormat::kPostgresql:
      return std::string("--transforms: Vega cannot read a PostgreSQL database") + kInline;
    default:
      return std::string(
                 "--transforms reads CSV files only (and JSON arrays); Vega cannot read "
                 "this table") +
             kInline;
  }
  if (!origin.regular_file)
    return std::string(
               "--transforms: Vega reads the table by its name, and this is no regular file") +
           kInline;
  return {};
}

// The reader gathers its facts while the rows go by, so the loop only drains the table. A read
// error or a ragged row ends the loop and is kept in fault, not returned at once, because a fact
// met earlier in the table has to win over it.
std::string vega_reads_otherwise(CsvReader& reader, bool byte_positions, bool text_order) {
  std::string fault;
  for (;;) {
    std::string error;
    CsvReader::Status status = reader.next_any_width(error);
    if (status == CsvReader::kEnd) break;
    if (status == CsvReader::kError) {
      fault = error;
      break;
    }
    std::size_t fields = reader.fields().size(), header = reader.header().size();
    if (fields != header) {
      fault = at_line(reader.end_line(), "the row has " + std::to_string(fields) +
                                             " fields, the header " + std::to_string(header) +
                                             "; Vega would fill or drop them");
      break;
    }
  }
  // What was met before the reading stopped comes first; at one byte, the first listed.
  const CsvFacts& f = reader.facts();
  // Refers to the reader's own facts without copying them. A kind whose matters is false is passed
  // over even when the reader met it.
  struct Kind {
    const CsvFact& fact;
    bool matters;
    const char* what;
  };
  // The order settles ties, since the search below replaces its choice only for a smaller offset.
  // A four-byte character with both flags set is therefore said as beyond U+FFFF, not as text that
  // is not ASCII.
  const Kind kinds[] = {
      {f.byte_order_mark, true, "a byte-order mark, which Vega reads as part of the first name"},
      {f.not_utf8, true, "bytes that are not UTF-8, which Vega would read differently"},
      {f.beyond_bmp, text_order, kBeyondBmp},
      {f.beyond_ascii, byte_positions, kBeyondAscii},
      {f.empty_line, true, "an empty line, which Vega reads as a row"},
      {f.bare_cr, true, "a carriage return without a line feed, which Vega reads as a line end"},
      {f.after_quote, true, "text after a closing quote, which Vega reads differently"},
  };
  const Kind* first = nullptr;
  for (const Kind& k : kinds) {
    if (k.matters && k.fact && (first == nullptr || k.fact.offset < first->fact.offset)) {
      first = &k;
    }
  }
  return first != nullptr ? at_line(first->fact.line, first->what) : fault;
}

// The texts returned are string constants, so the caller may keep the pointer and must not free
// it.
const char* vega_reads_value_otherwise(const Value& v, bool nested, bool byte_positions,
                                       bool text_order) {
  switch (v.kind) {
    case Value::kMissing:
      return "a null, an absent key or a number beyond range, which Vega reads otherwise";
    case Value::kLogical:
      return "a logical, which Vega reads as a text";
    case Value::kNumber: {
      // JavaScript writes these without an exponent, grf with one.
      double magnitude = std::fabs(v.number);
      // Zero is let through first, as it lies below 1e-6 too. The bounds are uneven: 1e-6 passes
      // and 1e15 does not.
      if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e15)) {
        return "a number that Vega writes otherwise";
      }
      return nullptr;
    }
    case Value::kText: {
      // Asked before the text tests, because a nested value arrives as its text, such as [1,2],
      // and would pass them as a plain string.
      if (nested) return "a nested array or object, which Vega reads otherwise";
      // The translation reads a text that converts as a number, as a CSV field is read.
      double n;
      if (text_to_number(v.text, n)) return "a number in a string, which Vega reads as a number";
      // Bytes come before order here, so a four-byte character with both flags set is said as text
      // that is not ASCII, the reverse of the choice for a CSV table.
      if (byte_positions && !is_ascii(v.text)) return kBeyondAscii;
      if (text_order && beyond_bmp(v.text)) return kBeyondBmp;
      return nullptr;
    }
  }
  return nullptr;
}

std::string vega_reads_json_otherwise(const GraphRequest& request, TableSource& source,
                                      bool byte_positions, bool text_order) {
  std::vector<std::string> names;
  std::string error;
  // Only the columns the request reads are checked, so a null in another column does not stop the
  // chart.
  if (!bound_columns(request, names, error)) return error;
  std::vector<int> read;
  for (std::size_t c = 0; c < source.columns().size(); ++c) {
    for (const std::string& name : names) {
      // Two names that differ only in case put a column in twice; that repeats its check and
      // cannot change the answer.
      if (same_without_case(name, source.columns()[c])) read.push_back(static_cast<int>(c));
    }
  }
  // Stops at the first value found, going row by row and, within a row, in the order of the
  // source's columns.
  for (;;) {
    TableSource::Status status = source.next(error);
    if (status == TableSource::kEnd) return {};
    if (status == TableSource::kError) return error;
    for (int c : read) {
      if (const char* what = vega_reads_value_otherwise(source.value(c), source.nested(c),
                                                        byte_positions, text_order)) {
        return source.where() + ": " + source.columns()[static_cast<std::size_t>(c)] + " holds " +
               what + kInline;
      }
    }
  }
}

}  // namespace vega
