// Choosing a table's source: the file's format told from its name and first bytes (or
// given), a compressed file decompressed, a database copied when it cannot be read where
// it is, and the source of its kind opened.
#pragma once

#include <memory>
#include <string>

#include "data/source/table_format.h"
#include "data/source/table_source.h"

namespace data {

// What open_table found the table to be.
struct TableOrigin {
  TableFormat format = TableFormat::kCsv;
  bool compressed = false;
  bool regular_file = false;  // the path names a regular file (not standard input)
};

// Opens the PostgreSQL database that path names (see is_postgres_name) through a
// read-only session, or the table at path ("-" is standard input) as table_format tells,
// or as the options' format says (a compressed table is decompressed either way): a database is
// opened read-only; a CSV or TSV file has its header read here, a JSON file its keys. A
// DBF table or a database from standard input or compressed is first copied to a
// temporary file, which is gone when the source is. A zip archive, a Parquet file and a
// PDF are refused. On failure returns null with the reason in error; origin, when given,
// is set to what the table is. With a deadline set, a row read once it has passed is
// instead an error ("line 5: stopped, the run took longer than --timeout 2 s"), and a read
// of a pipe, a FIFO or a terminal, or a FIFO's wait for a writer, goes on only until the
// deadline ("stopped, the run took longer than --timeout 2 s").
std::unique_ptr<TableSource> open_table(const std::string& path, const SourceOptions& options,
                                        std::string& error, TableOrigin* origin = nullptr);

}  // namespace data
