// The columns of a PostgreSQL source, and the rows of a grouped graph's query.
#include "data/plan/postgres_push_down.h"

#include "data/source/postgres_source.h"

namespace data {

// Runs a grouped graph's query over one PostgreSQL session. open() connects, prepares the table's
// or query's statement just to learn its columns, and builds the FROM item; run() then prepares
// and executes the final SQL, after which next() steps through the rows and field() reads from the
// session. The query loses its trailing blanks and semicolons first, so that it can stand inside
// another.
std::string without_end(std::string_view query) {
  auto trim = [&] {
    while (!query.empty() && (query.back() == ' ' || query.back() == '\t' || query.back() == '\n' ||
                              query.back() == '\r'))
      query.remove_suffix(1);
  };
  trim();
  // Blanks are trimmed again after each semicolon, so "SELECT 1 ; ;" ends up as "SELECT 1".
  while (query.ends_with(';')) {
    query.remove_suffix(1);
    trim();
  }
  return std::string(query);
}

bool PostgresGroups::open(const std::string& name, const std::string& table,
                          const std::string& query, const Deadline& deadline, std::string& error) {
  if (table.empty() && query.empty()) {
    error = "a PostgreSQL database is read with --table NAME or --query SELECT...";
    return false;
  }
  deadline_ = deadline;
  if (!session_.connect(name, deadline.seconds_left(), error)) return false;
  ordered_ = table.empty();
  std::string sql = table.empty() ? query : PostgresSource::table_query(table);
  if (!session_.prepare(sql, error)) {
    error = (table.empty() ? "cannot run the query: " : "cannot read the table: ") + error;
    return false;
  }
  for (int i = 0; i < session_.columns(); ++i) {
    // Names and types grow in step, so one index serves both. Nothing clears them, so an object is
    // opened once.
    columns_.push_back(session_.column_name(i));
    types_.push_back(sql_column_type(session_.column_type(i)));
  }
  from_ = sql_from(table, without_end(query));
  return true;
}

bool PostgresGroups::run(const std::string& sql, std::string& error) {
  if (!session_.prepare(sql, error) || !session_.run(error)) {
    error = "cannot run the graph's query: " + error;
    return false;
  }
  return true;
}

TableSource::Status PostgresGroups::next(std::string& error) {
  std::string reason;
  switch (session_.next(reason)) {
    case PostgresSession::kRow:
      return TableSource::kRow;
    case PostgresSession::kEnd:
      return TableSource::kEnd;
    case PostgresSession::kError:
      break;
  }
  // After a timeout the deadline's own message replaces the session's reason.
  error = session_.timed_out() ? deadline_.problem("the graph's query")
                               : "cannot run the query: " + reason;
  return TableSource::kError;
}

std::optional<std::string_view> PostgresGroups::field(int column) const {
  return session_.field(column);
}

}  // namespace data
