// An SQLite table or query as a table source: INTEGER and REAL values are numbers, TEXT
// is text, a BLOB is the text of its bytes and NULL is an empty text; an infinite REAL has
// no value.
#pragma once

#include <string>
#include <vector>

#include "data/table_source.h"

struct sqlite3;
struct sqlite3_stmt;

namespace data {

class SqliteSource : public TableSource {
 public:
  SqliteSource() = default;
  ~SqliteSource() override;
  SqliteSource(const SqliteSource&) = delete;
  SqliteSource& operator=(const SqliteSource&) = delete;

  // Opens the database read-only and prepares the query, or a SELECT of every column of
  // the table; without either, of the database's one table (SQLite's own "sqlite_" tables
  // and views not counted). False with the reason in error.
  bool open(const std::string& path, const std::string& table, const std::string& query,
            std::string& error);

  const std::vector<std::string>& columns() const override { return columns_; }
  Status next(std::string& error) override;
  Value value(int column) override;
  std::string where() const override { return "row " + std::to_string(row_); }

 private:
  bool only_table(std::string& table, std::string& error);
  std::string reason() const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
  std::vector<std::string> columns_;
  long row_ = 0;
};

}  // namespace data
