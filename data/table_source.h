// A table the graph's numbers are computed from, read row by row: a CSV file or an SQLite
// table or query. Nothing holds more than the current row.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/deadline.h"
#include "data/value.h"

namespace data {

class CsvReader;

class TableSource {
 public:
  enum Status { kRow, kEnd, kError };

  virtual ~TableSource() = default;
  // The column names, in order.
  virtual const std::vector<std::string>& columns() const = 0;
  // Moves to the next row: kRow, kEnd, or kError with the reason in error.
  virtual Status next(std::string& error) = 0;
  // The value of a column in the current row, valid until the next call of next(): a text
  // or a finite number, or missing (with its reason) when the source holds no such value.
  virtual Value value(int column) = 0;
  // Where the current row is, for messages: "line 5" in a file, "row 5" of a query.
  virtual std::string where() const = 0;
  // The reader of a CSV or TSV table, for a caller that reads the rows by its own rules
  // and asks what the reader met (see CsvFacts); null for other tables.
  virtual CsvReader* csv_reader() { return nullptr; }
};

// How to read a data file.
struct SourceOptions {
  char separator = 0;  // CSV: 0 is the format's (see table_format)
  std::string table;   // SQLite: the table to read
  std::string query;   // SQLite: the query to run instead
  Deadline deadline;   // when the reading stops with an error
};

// Opens the table at path ("-" is standard input, always CSV) as table_format tells: a
// database is opened read-only; a CSV or TSV file has its header read here. Once the
// options' deadline has passed, next() gives the error of Deadline::problem. On failure
// returns null with the reason in error.
std::unique_ptr<TableSource> open_table(const std::string& path, const SourceOptions& options,
                                        std::string& error);

}  // namespace data
