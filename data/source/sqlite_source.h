// An SQLite table or query as a table source: INTEGER and REAL values are numbers, TEXT
// is text, a BLOB is the text of its bytes and NULL is missing (its reason "NULL"); an
// infinite REAL has no value.
// The database is only read: a query may read its tables and call SQLite's built-in
// functions on an allow list, and nothing else (no extensions, no files, no tokenizer
// pointers); no value is longer than kMaxTextSize; nothing is created or written beside
// the file, and a query's temporary files are bounded (see sqlite_vfs.h).
#pragma once

#include <string>
#include <vector>

#include "data/source/table_source.h"

struct sqlite3;
struct sqlite3_stmt;

namespace data {

class SqliteSource : public TableSource {
 public:
  SqliteSource() = default;
  ~SqliteSource() override;
  SqliteSource(const SqliteSource&) = delete;
  SqliteSource& operator=(const SqliteSource&) = delete;

  // Opens the database read-only and prepares the options' query, or a SELECT of every
  // column of their table; without either, of the database's one table (SQLite's own
  // "sqlite_" tables and views not counted). SQLite stops computing at the options'
  // deadline. False with the reason in error.
  bool open(const std::string& path, const SourceOptions& options, std::string& error);

  const std::vector<std::string>& columns() const override { return columns_; }
  Status next(std::string& error) override;
  Value value(int column) override;
  std::string where() const override { return "row " + std::to_string(row_); }

 private:
  bool only_table(std::string& table, std::string& error);
  std::string reason() const;
  std::string step_failure(int step) const;
  // SQLite's authorizer callback: reading and the allowed functions only.
  static int authorize(void* self, int action, const char*, const char* b, const char*,
                       const char*);
  // SQLite's progress callback: non-zero interrupts the query once the deadline passed.
  static int progress(void* self);

  sqlite3* db_ = nullptr;
  sqlite3_stmt* statement_ = nullptr;
  std::vector<std::string> columns_;
  long row_ = 0;
  Deadline deadline_;
  std::string refused_;  // the function the authorizer refused last, for the message
  bool denied_ = false;  // whether it refused anything
};

}  // namespace data
