// A table the graph's numbers are computed from, read row by row: a CSV or TSV file, a
// JSON or NDJSON table, a DBF table or an SQLite table or query, any file of them perhaps
// gzip- or zstd-compressed, or a PostgreSQL table or query. Nothing holds more than the
// current row.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/deadline.h"
#include "data/source/table_format.h"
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
  // The values of the given columns of the current row, each into cells[column]: what
  // value() gives, for a whole row at once.
  virtual void values(std::span<const int> columns, Value* cells) {
    for (int c : columns) cells[c] = value(c);
  }
  // Where the current row is, for messages: "line 5" in a file, "row 5" of a query.
  virtual std::string where() const = 0;
  // The reader of a CSV or TSV table, for a caller that reads the rows by its own rules
  // and asks what the reader met (see CsvFacts); null for other tables.
  virtual CsvReader* csv_reader() { return nullptr; }
  // Why a column cannot be read ("memo fields are not read"), or empty when it can.
  virtual std::string unreadable(int) const { return {}; }
  // Whether the column's text in the current row is a nested array or object's JSON (a
  // JSON table's); false for other tables.
  virtual bool nested(int) const { return false; }
  // For a source whose columns are the keys of its first row (JSON on standard input):
  // reads on to the first row holding a key, not a column, that is one of names (matched
  // without regard to case) and says where it is; empty when none does.
  virtual std::string late_column(const std::vector<std::string>&) { return {}; }
  // Told, by a caller that reads the rows through csv_reader() in chunks, how many rows it
  // has read so far (the rows next() did not give).
  virtual void rows_read_elsewhere(std::uint64_t) {}
  // Whether the rows come in an order of the table's own (a file's, a query's), which the
  // categories that are texts keep; false for a database table, whose rows come in no
  // order, so that its categories are put in the byte order of their texts instead.
  virtual bool ordered() const { return true; }
  // When the reading stops with an error (see open_table), for a caller that reads the rows
  // through csv_reader() by itself; none unless one was set.
  virtual Deadline deadline() const { return {}; }
};

// How to read a data file.
struct SourceOptions {
  std::optional<TableFormat> format;  // the table's format, when not told by table_format
  char separator = 0;                 // CSV: 0 is the format's (see table_format)
  std::string table;                  // SQLite, PostgreSQL: the table to read
  std::string query;                  // SQLite, PostgreSQL: the query to run instead
  Deadline deadline;                  // when the reading stops with an error
};

// The source as it is when the deadline is not set, or wrapped to stop at it as
// open_table's sources do.
std::unique_ptr<TableSource> with_deadline(std::unique_ptr<TableSource> source, Deadline deadline);

}  // namespace data
