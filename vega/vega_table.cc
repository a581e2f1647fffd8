// The table read to its end, and the first of what the reader met that Vega reads
// otherwise; a row of another width than the header, which Vega fills or cuts, stops it.
#include "vega/vega_table.h"

using data::CsvFact;
using data::CsvFacts;
using data::CsvReader;

namespace vega {

namespace {

std::string at_line(long line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

}  // namespace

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
  struct Kind {
    const CsvFact& fact;
    bool matters;
    const char* what;
  };
  const Kind kinds[] = {
      {f.byte_order_mark, true, "a byte-order mark, which Vega reads as part of the first name"},
      {f.not_utf8, true, "bytes that are not UTF-8, which Vega would read differently"},
      {f.beyond_bmp, text_order,
       "a character beyond U+FFFF, which Vega orders differently from its bytes in comparisons"},
      {f.beyond_ascii, byte_positions,
       "text that is not ASCII, where LEFT, RIGHT and SUBSTR count bytes and Vega counts "
       "characters"},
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

}  // namespace vega
