// A grouped graph's query on a PostgreSQL server: the table's or query's columns and their
// types read first (nothing of it run), then the one query that gives the graph's groups,
// whose few rows come back one by one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/compute/graph_computation.h"
#include "data/deadline.h"
#include "data/source/postgres_session.h"
#include "data/sql/sql_graph.h"

namespace data {

class PostgresGroups : public GroupRows {
 public:
  // Connects to the database the name says (see is_postgres_name) and reads the columns of
  // the table or query (one of the two must be given) without running it. The server stops
  // a statement at the deadline. False with the reason in error.
  bool open(const std::string& name, const std::string& table, const std::string& query,
            const Deadline& deadline, std::string& error);

  const std::vector<std::string>& columns() const { return columns_; }
  const std::vector<SqlColumnType>& types() const { return types_; }
  // The FROM item that reads the table or query.
  const std::string& from() const { return from_; }
  // A query's rows come in its order; a table's in none.
  bool ordered() const { return ordered_; }

  // Runs the query (made by translate_graph); its rows then come through next(). False
  // with the reason when the server does not take it (a --query that is not a SELECT, such
  // as DELETE ... RETURNING, cannot be read from inside another).
  bool run(const std::string& sql, std::string& error);
  TableSource::Status next(std::string& error) override;
  std::optional<std::string_view> field(int column) const override;

 private:
  PostgresSession session_;
  std::vector<std::string> columns_;
  std::vector<SqlColumnType> types_;
  std::string from_;
  bool ordered_ = true;
  Deadline deadline_;
};

// The query without what ends it: the blanks and ';' at its end.
std::string without_end(std::string_view query);

}  // namespace data
