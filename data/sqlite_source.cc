// Reading rows through SQLite's C interface.
#include "data/sqlite_source.h"

#include <sqlite3.h>

#include <cmath>

namespace data {

namespace {

// A name in double quotes, as SQL quotes identifiers.
std::string quoted_identifier(const std::string& name) {
  std::string q = "\"";
  for (char c : name) {
    q += c;
    // A quote inside the name is doubled, so a"b becomes "a""b" and the identifier does not end
    // early.
    if (c == '"') q += '"';
  }
  return q + "\"";
}

}  // namespace

// The statement goes first because sqlite3_close refuses to close a connection that still has one.
// Both calls accept null, so an object never opened, or whose open failed partway, is destroyed
// the same way.
SqliteSource::~SqliteSource() {
  sqlite3_finalize(statement_);
  sqlite3_close(db_);
}

// The message is that of the connection's latest call, so it must be read before another call on
// db_ replaces it. A null db_ means SQLite could not allocate the connection at all.
std::string SqliteSource::reason() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }

bool SqliteSource::open(const std::string& path, const std::string& table, const std::string& query,
                        std::string& error) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    error = "cannot open the database: " + reason();
    return false;
  }
  // A hostile file must not reach past the database: no triggers or views with side
  // effects, no schema tricks.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  std::string sql = query;
  if (sql.empty()) {
    std::string name = table;
    if (name.empty() && !only_table(name, error)) return false;
    sql = "SELECT * FROM " + quoted_identifier(name);
  }
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement_, &tail) !=
      SQLITE_OK) {
    error = (query.empty() ? "cannot read the table: " : "cannot run the query: ") + reason();
    return false;
  }
  // Text holding only blanks or comments compiles without an error but yields no statement.
  if (statement_ == nullptr) {
    error = "the query is empty";
    return false;
  }
  // SQLite compiles only the first statement and leaves tail at what follows, inside sql. For
  // "SELECT 1; ;" only blanks and semicolons are left and the query passes; for "SELECT 1; SELECT
  // 2" the second SELECT remains and it is refused.
  std::string_view rest(tail);
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t' || rest.front() == '\n' ||
                           rest.front() == '\r' || rest.front() == ';')) {
    rest.remove_prefix(1);
  }
  if (!rest.empty()) {
    error = "the query must be one statement";
    return false;
  }
  if (!sqlite3_stmt_readonly(statement_)) {
    error = "the query must only read the database";
    return false;
  }
  // A statement such as BEGIN counts as read-only yet returns no columns, so it gets this far and
  // stops here.
  int count = sqlite3_column_count(statement_);
  if (count == 0) {
    error = "the query gives no columns";
    return false;
  }
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(statement_, i);
    columns_.push_back(name ? name : "");
  }
  return true;
}

bool SqliteSource::only_table(std::string& table, std::string& error) {
  sqlite3_stmt* list = nullptr;
  // In LIKE a bare underscore matches any character; escaped, it leaves a table named sqlitex in
  // the list.
  const char* sql =
      "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
      "ESCAPE '\\' ORDER BY name";
  if (sqlite3_prepare_v2(db_, sql, -1, &list, nullptr) != SQLITE_OK) {
    error = "cannot list the tables: " + reason();
    return false;
  }
  std::vector<std::string> names;
  int step;
  while ((step = sqlite3_step(list)) == SQLITE_ROW) {
    const unsigned char* name = sqlite3_column_text(list, 0);
    // The name is copied at once, since the next step invalidates SQLite's pointer.
    names.emplace_back(name ? reinterpret_cast<const char*>(name) : "");
  }
  sqlite3_finalize(list);
  if (step != SQLITE_DONE) {
    error = "cannot list the tables: " + reason();
    return false;
  }
  if (names.size() == 1) {
    table = names[0];
    return true;
  }
  if (names.empty()) {
    error = "the database has no tables";
    return false;
  }
  error = "the database has " + std::to_string(names.size()) +
          " tables; choose one with --table or give a --query:";
  for (const std::string& n : names) error += " " + n;
  return false;
}

// Moves to the next row, which value() then reads. A failing row is not yet counted, hence the +
// 1: after four good rows the error says row 5.
TableSource::Status SqliteSource::next(std::string& error) {
  int step = sqlite3_step(statement_);
  if (step == SQLITE_ROW) {
    ++row_;
    return kRow;
  }
  if (step == SQLITE_DONE) return kEnd;
  error = "row " + std::to_string(row_ + 1) + ": " + reason();
  return kError;
}

// The choice goes by the type of the value in this row, since SQLite lets one column hold
// different types.
Value SqliteSource::value(int column) {
  switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
      // Beyond 2^53 the conversion rounds: 9007199254740993 becomes 9007199254740992.
      return Value::of_number(static_cast<double>(sqlite3_column_int64(statement_, column)));
    case SQLITE_FLOAT: {
      // SQLite keeps infinities; a number here is always finite.
      double n = sqlite3_column_double(statement_, column);
      return std::isfinite(n) ? Value::of_number(n) : Value::missing(Missing::kOutOfRange);
    }
    case SQLITE_TEXT: {
      const unsigned char* text = sqlite3_column_text(statement_, column);
      // The size is asked after the text, because fetching the text may convert it to UTF-8 and
      // change its length. With an explicit size, zero bytes inside the text do not cut it short.
      int size = sqlite3_column_bytes(statement_, column);
      return Value::of_text(std::string_view(reinterpret_cast<const char*>(text), size));
    }
    case SQLITE_BLOB: {
      // An empty blob comes as a null pointer with size 0, which makes a valid empty view.
      const void* blob = sqlite3_column_blob(statement_, column);
      int size = sqlite3_column_bytes(statement_, column);
      return Value::of_text(std::string_view(static_cast<const char*>(blob), size));
    }
    default:
      return Value::of_text({});
  }
}

}  // namespace data
