// A connection to a PostgreSQL server through libpq, for reading: the session is read-only,
// runs one statement at a time with its rows streamed one by one, and a handled signal
// cancels the statement running on the server before the run ends. The table source reads
// through it, and so can anything else that runs one query there.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/handled_signals.h"

struct pg_conn;
struct pg_result;
struct pg_cancel;

namespace data {

class PostgresSession {
 public:
  PostgresSession() = default;
  ~PostgresSession();
  PostgresSession(const PostgresSession&) = delete;
  PostgresSession& operator=(const PostgresSession&) = delete;

  // Connects to the database the name (see is_postgres_name in postgres_name.h) says,
  // libpq taking what it leaves out from its environment, ~/.pgpass and service files. The
  // session is then read-only, gives dates in ISO form and texts in UTF-8, and with
  // statement_timeout (seconds, 0 for none) the server stops any statement that runs
  // longer. False with the reason in error, which never holds the password.
  bool connect(std::string_view name, double statement_timeout, std::string& error);

  // The identifier quoted for SQL, its quotes doubled.
  static std::string quoted_identifier(std::string_view name);

  // Prepares sql, which must be one statement that gives rows; its columns are then known
  // (columns(), column_name(), column_type()). False with the reason in error: "the query
  // must be one statement" or "... must give rows", or the server's.
  bool prepare(const std::string& sql, std::string& error);
  int columns() const;
  std::string column_name(int column) const;
  unsigned column_type(int column) const;  // the type's oid

  // Runs the prepared statement in a read-only transaction; its rows come one by one
  // through next(). False with the reason in error.
  bool run(std::string& error);
  enum Step { kRow, kEnd, kError };
  // Moves to the next row: kRow (its values through field()), kEnd, or kError with the
  // server's reason in error.
  Step next(std::string& error);
  // Whether the last statement was stopped by the statement timeout.
  bool timed_out() const { return timed_out_; }
  // The text of a column of the current row, nothing for NULL; valid until the next call of
  // next().
  std::optional<std::string_view> field(int column) const;

 private:
  std::string reason() const;
  std::string result_reason(const pg_result* result) const;
  // Cancels the running statement on the server; safe in a signal handler.
  static void cancel_now(void* self);
  void finish_statement();

  pg_conn* conn_ = nullptr;
  pg_cancel* cancel_ = nullptr;
  pg_result* description_ = nullptr;
  pg_result* row_ = nullptr;
  bool running_ = false;
  double timeout_ = 0;
  bool timed_out_ = false;
  std::vector<std::string> secrets_;  // the password, as written and as read: kept out of messages
  io::CalledOnSignal on_signal_;
};

}  // namespace data
