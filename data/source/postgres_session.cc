// A read-only PostgreSQL session through libpq's C interface, libpq opened at the first
// connection (see libpq_library.h).
#include "data/source/postgres_session.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "data/source/libpq_library.h"
#include "data/source/postgres_name.h"
#include "data/source/sql_statement_lexer.h"

namespace data {

namespace {

// libpq's functions, once a session has connected (libpq then loaded).
const Libpq& pq() { return libpq().functions; }

// The SQLSTATE of a statement the server stopped: cancelled, by a request or its timeout.
constexpr std::string_view kQueryCanceled = "57014";
// The SQLSTATE of a write refused in a read-only transaction.
constexpr std::string_view kReadOnlyTransaction = "25006";

// libpq's message on one line: its lines joined, the last newline dropped.
std::string one_line(const char* message) {
  std::string out;
  for (const char* p = message ? message : ""; *p; ++p) {
    if (*p == '\n') {
      if (p[1] != 0) out += ' ';
    } else if (*p != '\t') {
      out += *p;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

PostgresSession::~PostgresSession() {
  on_signal_.disarm();
  // Nothing of libpq's is held before a connection, and libpq may not be loaded.
  if (conn_ == nullptr) return;
  pq().PQclear(row_);
  pq().PQclear(description_);
  if (running_ && cancel_) {
    char ignored[256];
    pq().PQcancel(cancel_, ignored, sizeof ignored);
  }
  pq().PQfreeCancel(cancel_);
  pq().PQfinish(conn_);
}

std::string PostgresSession::reason() const {
  return without_secrets(one_line(conn_ ? pq().PQerrorMessage(conn_) : "out of memory"), secrets_);
}

std::string PostgresSession::result_reason(const pg_result* result) const {
  const char* primary = pq().PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
  std::string text = primary ? primary : one_line(pq().PQresultErrorMessage(result));
  if (text.empty()) text = reason();
  return without_secrets(text, secrets_);
}

bool PostgresSession::connect(std::string_view name, double statement_timeout, std::string& error) {
  if (!libpq().error.empty()) {
    error = libpq().error;
    return false;
  }
  std::string info = libpq_conninfo(name);
  // The password as libpq reads it, and as it is written, kept out of every message.
  std::vector<std::string>& secrets = secrets_;
  secrets = written_passwords(name);
  bool keywords = is_postgres_url(name) || info.find('=') != std::string::npos;
  if (keywords) {
    char* problem = nullptr;
    PQconninfoOption* options = pq().PQconninfoParse(info.c_str(), &problem);
    if (options == nullptr) {
      error = "not a valid PostgreSQL connection string: " +
              without_secrets(one_line(problem ? problem : "out of memory"), secrets);
      pq().PQfreemem(problem);
      return false;
    }
    for (PQconninfoOption* o = options; o->keyword; ++o) {
      if (std::string_view(o->keyword) == "password" && o->val) secrets.emplace_back(o->val);
    }
    pq().PQconninfoFree(options);
  }
  timeout_ = statement_timeout;
  // A connection that cannot be made in the time a statement may take is given up.
  std::string connect_timeout =
      statement_timeout > 0 ? std::to_string(static_cast<long>(std::ceil(statement_timeout)))
                            : std::string();
  // Keywords before dbname are taken unless the name sets them; after it, they hold.
  const char* const keys[] = {"fallback_application_name", "connect_timeout", "dbname",
                              "client_encoding", nullptr};
  const char* const values[] = {"grf", connect_timeout.c_str(), info.c_str(), "UTF8", nullptr};
  conn_ = pq().PQconnectdbParams(keys, values, 1);
  if (conn_ == nullptr || pq().PQstatus(conn_) != CONNECTION_OK) {
    error = "cannot connect: " + reason();
    return false;
  }
  // The server's notices (a function's RAISE NOTICE) are not grf's to print.
  pq().PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
  std::string setup =
      "SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY; SET DateStyle = 'ISO, YMD'; "
      "SET extra_float_digits = 1";
  if (statement_timeout > 0) {
    long ms = std::max(1L, static_cast<long>(std::ceil(statement_timeout * 1000)));
    setup += "; SET statement_timeout = " + std::to_string(ms);
  }
  PGresult* set = pq().PQexec(conn_, setup.c_str());
  bool ok = pq().PQresultStatus(set) == PGRES_COMMAND_OK;
  if (!ok) error = "cannot set up the session: " + result_reason(set);
  pq().PQclear(set);
  if (!ok) return false;
  cancel_ = pq().PQgetCancel(conn_);
  if (cancel_ != nullptr) on_signal_.arm(&PostgresSession::cancel_now, this);
  return true;
}

void PostgresSession::cancel_now(void* self) {
  auto* session = static_cast<PostgresSession*>(self);
  char ignored[256];
  // Armed once connected, libpq loaded: pq() then only reads the table, without a lock.
  if (session->cancel_) pq().PQcancel(session->cancel_, ignored, sizeof ignored);
}

std::string PostgresSession::quoted_identifier(std::string_view name) {
  std::string q = "\"";
  for (char c : name) {
    q += c;
    if (c == '"') q += '"';
  }
  return q + "\"";
}

bool PostgresSession::prepare(const std::string& sql, std::string& error) {
  // The server refuses more than one statement in a prepared one too; this says so first,
  // in grf's words.
  error = statement_problem(sql);
  if (!error.empty()) return false;
  PGresult* prepared = pq().PQprepare(conn_, "", sql.c_str(), 0, nullptr);
  bool ok = pq().PQresultStatus(prepared) == PGRES_COMMAND_OK;
  if (!ok) error = result_reason(prepared);
  pq().PQclear(prepared);
  if (!ok) return false;
  pq().PQclear(description_);
  description_ = pq().PQdescribePrepared(conn_, "");
  if (pq().PQresultStatus(description_) != PGRES_COMMAND_OK) {
    error = result_reason(description_);
    return false;
  }
  if (pq().PQnfields(description_) == 0) {
    // SET, COPY, DO, COMMIT and their kind give no rows.
    error = "the query must only read the database, and give rows";
    return false;
  }
  return true;
}

int PostgresSession::columns() const { return description_ ? pq().PQnfields(description_) : 0; }

std::string PostgresSession::column_name(int column) const {
  const char* name = pq().PQfname(description_, column);
  return name ? name : "";
}

unsigned PostgresSession::column_type(int column) const {
  return pq().PQftype(description_, column);
}

bool PostgresSession::run(std::string& error) {
  if (!pq().PQsendQueryPrepared(conn_, "", 0, nullptr, nullptr, nullptr, 0)) {
    error = reason();
    return false;
  }
  running_ = true;
  // One row at a time: memory stays bounded whatever the result's size.
  pq().PQsetSingleRowMode(conn_);
  return true;
}

void PostgresSession::finish_statement() {
  while (PGresult* rest = pq().PQgetResult(conn_)) pq().PQclear(rest);
  running_ = false;
}

PostgresSession::Step PostgresSession::next(std::string& error) {
  pq().PQclear(row_);
  row_ = nullptr;
  if (!running_) return kEnd;
  PGresult* result = pq().PQgetResult(conn_);
  switch (pq().PQresultStatus(result)) {
    case PGRES_SINGLE_TUPLE:
      row_ = result;
      return kRow;
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK:
      pq().PQclear(result);
      finish_statement();
      return kEnd;
    default:
      break;
  }
  const char* state = result ? pq().PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  std::string_view sqlstate = state ? state : "";
  if (sqlstate == kQueryCanceled && timeout_ > 0) {
    timed_out_ = true;
    error = "stopped at the statement timeout";
  } else if (sqlstate == kReadOnlyTransaction) {
    error = "the query must only read the database: " + result_reason(result);
  } else {
    error = result ? result_reason(result) : reason();
  }
  pq().PQclear(result);
  finish_statement();
  return kError;
}

std::optional<std::string_view> PostgresSession::field(int column) const {
  if (pq().PQgetisnull(row_, 0, column)) return std::nullopt;
  return std::string_view(pq().PQgetvalue(row_, 0, column),
                          static_cast<std::size_t>(pq().PQgetlength(row_, 0, column)));
}

}  // namespace data
