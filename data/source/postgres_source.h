// A PostgreSQL table or query as a table source, read through a read-only session: integer,
// numeric and floating values are numbers (numeric through its exact decimal text), text
// types texts, booleans logicals, dates and timestamps their ISO text, NULL missing (its
// reason "NULL"), and every other type its text output. The rows are streamed one by one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/deadline.h"
#include "data/source/postgres_session.h"
#include "data/source/table_source.h"

namespace data {

class PostgresSource : public TableSource {
 public:
  // Connects to the database the name says (see is_postgres_name) and runs the query, or a
  // SELECT of every column of the table ("NAME" or "SCHEMA.NAME", each part taken as it is
  // and quoted); one of the two must be given. The server stops the query at the deadline
  // (its statement timeout). False with the reason in error.
  bool open(const std::string& name, const std::string& table, const std::string& query,
            const Deadline& deadline, std::string& error);

  const std::vector<std::string>& columns() const override { return columns_; }
  Status next(std::string& error) override;
  Value value(int column) override;
  std::string where() const override { return "row " + std::to_string(row_); }
  // A table's rows come in no order; a query's in its own.
  bool ordered() const override { return ordered_; }

  // The SELECT that reads the table ("SCHEMA.NAME" split at its first dot).
  static std::string table_query(const std::string& table);

 private:
  PostgresSession session_;
  std::vector<std::string> columns_;
  std::vector<unsigned> types_;
  bool ordered_ = true;
  Deadline deadline_;
  long row_ = 0;
};

}  // namespace data
