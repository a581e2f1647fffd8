// What Vega's CSV reader would read otherwise than grf data does, from the facts the CSV
// reader reports, so that a chart that reads the table itself draws grf data's numbers.
#pragma once

#include <string>

#include "data/source/csv_reader.h"

namespace vega {

// Reads the rest of the table (its header read) and says where Vega would read it
// otherwise, or where its texts break what the chart's steps rely on (see
// TransformsChart): "line 3: an empty line, which Vega reads as a row". The first such
// place in the table is said; a table that cannot be read gives the reader's error.
// Empty when Vega reads the table as grf data does.
std::string vega_reads_otherwise(data::CsvReader& reader, bool byte_positions, bool text_order);

}  // namespace vega
