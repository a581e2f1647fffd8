// What Vega reads otherwise than grf data does, so that a chart that reads the table itself
// draws grf data's numbers: which tables it cannot read at all, and, from the facts the
// CSV reader reports or the values a JSON table holds, where it would read one otherwise.
#pragma once

#include <string>

#include "data/compute/graph_numbers.h"
#include "data/source/csv_reader.h"
#include "data/source/open_table.h"
#include "data/source/table_source.h"
#include "data/value.h"

namespace vega {

// Why Vega cannot read the table itself, or empty when it can: it reads CSV, TSV and JSON
// arrays, uncompressed, again by the file's name (so from a regular file). Said as
// "--transforms: Vega cannot read a DBF table; give --inline to embed the numbers
// instead".
std::string transforms_refusal(const data::TableOrigin& origin);

// Reads the rest of the table (its header read) and says where Vega would read it
// otherwise, or where its texts break what the chart's steps rely on (see
// TransformsChart): "line 3: an empty line, which Vega reads as a row". The first such
// place in the table is said; a table that cannot be read gives the reader's error.
// Empty when Vega reads the table as grf data does.
std::string vega_reads_otherwise(data::CsvReader& reader, bool byte_positions, bool text_order);

// What Vega reads otherwise in a JSON table's value (nested: an array or object, which the
// source gives as its text), or null when it reads it as grf data does; byte_positions and
// text_order as for vega_reads_otherwise.
const char* vega_reads_value_otherwise(const data::Value& v, bool nested, bool byte_positions,
                                       bool text_order);

// Reads the rest of the JSON table and says the first value, in the columns the request
// reads, that Vega reads otherwise: "WHERE: COLUMN holds WHAT; give --inline to embed the
// numbers instead"; a table that cannot be read, or a request that does not compile,
// gives its error. Empty when Vega reads the table as grf data does.
std::string vega_reads_json_otherwise(const data::GraphRequest& request, data::TableSource& source,
                                      bool byte_positions, bool text_order);

}  // namespace vega
