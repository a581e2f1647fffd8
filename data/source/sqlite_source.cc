// Reading rows through SQLite's C interface.
#include "data/source/sqlite_source.h"

#include <errno.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "data/source/sqlite_vfs.h"

namespace data {

namespace {

// The functions a query may call: SQLite's built-in scalar, aggregate, window, date, math
// and JSON functions that compute from their arguments alone. Nothing that loads code,
// reads or writes files, hands out pointers or tells about the process.
// clang-format off
constexpr std::string_view kAllowedFunctions[] = {
    "->", "->>", "abs", "acos", "acosh", "asin", "asinh", "atan", "atan2", "atanh", "avg", "ceil",
    "ceiling", "char", "coalesce", "concat", "concat_ws", "cos", "cosh", "count", "cume_dist",
    "date", "datetime", "degrees", "dense_rank", "exp", "first_value", "floor", "format", "glob",
    "group_concat", "hex", "ifnull", "iif", "instr", "json", "json_array", "json_array_length",
    "json_extract", "json_group_array", "json_group_object", "json_object", "json_quote",
    "json_type", "json_valid", "julianday", "lag", "last_value", "lead", "length", "like",
    "likelihood", "likely", "ln", "log", "log10", "log2", "lower", "ltrim", "max", "min", "mod",
    "nth_value", "ntile", "nullif", "octet_length", "percent_rank", "pi", "pow", "power", "printf",
    "quote", "radians", "random", "randomblob", "rank", "replace", "round", "row_number", "rtrim",
    "sign", "sin", "sinh", "soundex", "sqrt", "strftime", "string_agg", "substr", "substring",
    "sum", "tan", "tanh", "time", "timediff", "total", "trim", "trunc", "typeof", "unhex",
    "unicode", "unixepoch", "unlikely", "upper", "zeroblob",
};
// clang-format on

bool allowed_function(const char* name) {
  if (name == nullptr) return false;
  std::string lower(name);
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return std::find(std::begin(kAllowedFunctions), std::end(kAllowedFunctions), lower) !=
         std::end(kAllowedFunctions);
}

// How a database is opened so that nothing is written beside it.
enum class WalState {
  kNone,   // not a WAL database, or one with a -wal and a -shm: read-only as usual
  kIdle,   // a WAL database without its -wal: the file alone holds every page
  kNoShm,  // a WAL database with its -wal but no -shm: the WAL's index kept in memory
};

// The path as an SQLite URI ("file:" and the path, %-encoded where URIs need it), with
// the parameters that open it as state says.
std::string file_uri(const std::string& path, WalState state) {
  std::string uri = path.starts_with('/') ? "file://" : "file:";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : path) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '.' || c == '-' || c == '_';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  switch (state) {
    case WalState::kIdle:
      return uri + "?mode=ro&immutable=1";
    case WalState::kNoShm:
      return uri + "?mode=ro&" + kSqliteNoShmParameter;
    case WalState::kNone:
      break;
  }
  // A -shm that is there is only read: SQLite then takes the index from a writer that
  // keeps it, or rebuilds it in its own memory.
  return uri + "?mode=ro&readonly_shm=1";
}

// Whether the database is in WAL mode (its header's read and write versions are 2), and
// which of its -wal and -shm files are beside it. A -wal that is there but cannot be read
// as a file gives its reason in problem.
WalState wal_state(const std::string& path, std::string& problem) {
  unsigned char head[20];
  int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return WalState::kNone;
  bool wal = pread(fd, head, sizeof head, 0) == sizeof head && head[18] == 2 && head[19] == 2;
  close(fd);
  if (!wal) return WalState::kNone;
  struct stat st;
  std::string log = path + "-wal";
  if (lstat(log.c_str(), &st) != 0) return WalState::kIdle;
  fd = ::open(log.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = std::strerror(errno);
  } else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = "not a file";
  }
  if (fd >= 0) close(fd);
  if (lstat((path + "-shm").c_str(), &st) != 0) return WalState::kNoShm;
  return WalState::kNone;
}

// A name in double quotes, as SQL quotes identifiers.
std::string quoted_identifier(const std::string& name) {
  std::string q = "\"";
  for (char c : name) {
    q += c;
    if (c == '"') q += '"';
  }
  return q + "\"";
}

}  // namespace

SqliteSource::~SqliteSource() {
  sqlite3_finalize(statement_);
  sqlite3_close(db_);
}

std::string SqliteSource::reason() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }

int SqliteSource::authorize(void* self, int action, const char*, const char* b, const char*,
                            const char*) {
  auto& source = *static_cast<SqliteSource*>(self);
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
      return SQLITE_OK;
    case SQLITE_FUNCTION:
      if (allowed_function(b)) return SQLITE_OK;
      source.refused_ = std::string("the function ") + (b ? b : "") + "()";
      source.denied_ = true;
      return SQLITE_DENY;
    default:
      break;
  }
  source.refused_.clear();
  source.denied_ = true;
  return SQLITE_DENY;
}

int SqliteSource::progress(void* self) {
  return static_cast<SqliteSource*>(self)->deadline_.passed() ? 1 : 0;
}

bool SqliteSource::open(const std::string& path, const SourceOptions& options, std::string& error) {
  const std::string& table = options.table;
  const std::string& query = options.query;
  deadline_ = options.deadline;
  // A read-only connection to a WAL database still creates its -shm (and -wal) beside it,
  // and leaves them in a folder it cannot clean. Every connection goes through a VFS that
  // never creates or writes a file beside the database; a WAL database without its -wal
  // is opened as immutable (the file alone), one with its -wal but no -shm keeps the
  // WAL's index in memory.
  std::string wal_problem;
  WalState wal = wal_state(path, wal_problem);
  if (!wal_problem.empty()) {
    error = "cannot read the database's -wal file (" + wal_problem +
            "): its changes cannot be read without it, and nothing is written beside the "
            "database";
    return false;
  }
  const char* vfs = sqlite_vfs_name();
  if (vfs == nullptr) {
    error = "cannot open the database: SQLite could not be started";
    return false;
  }
  std::string uri = file_uri(path, wal);
  if (sqlite3_open_v2(uri.c_str(), &db_,
                      SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI,
                      vfs) != SQLITE_OK) {
    error = "cannot open the database: " + reason();
    return false;
  }
  // A hostile file or query must not reach past the database: no triggers or views with
  // side effects, no schema tricks, no tokenizer pointers, no extensions, no value longer
  // than a row may be, and only reading through the authorizer.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, static_cast<int>(kMaxTextSize));
  sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_set_authorizer(db_, &SqliteSource::authorize, this);
  if (deadline_.set()) sqlite3_progress_handler(db_, 10000, &SqliteSource::progress, this);
  std::string sql = query;
  if (sql.empty()) {
    std::string name = table;
    if (name.empty() && !only_table(name, error)) return false;
    sql = "SELECT * FROM " + quoted_identifier(name);
  }
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement_, &tail) !=
      SQLITE_OK) {
    if (!refused_.empty()) {
      error = "cannot run the query: " + refused_ +
              " is not allowed: a query may only read the database and call SQLite's built-in "
              "functions";
    } else if (denied_) {
      error = "the query must only read the database";
    } else {
      error = (query.empty() ? "cannot read the table: " : "cannot run the query: ") + reason();
    }
    return false;
  }
  if (statement_ == nullptr) {
    error = "the query is empty";
    return false;
  }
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
  const char* sql =
      "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
      "ESCAPE '\\' ORDER BY name";
  if (sqlite3_prepare_v2(db_, sql, -1, &list, nullptr) != SQLITE_OK) {
    error = "cannot list the tables: " + reason();
    sqlite3_finalize(list);
    return false;
  }
  std::vector<std::string> names;
  int step;
  while ((step = sqlite3_step(list)) == SQLITE_ROW) {
    const unsigned char* name = sqlite3_column_text(list, 0);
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

TableSource::Status SqliteSource::next(std::string& error) {
  int step = sqlite3_step(statement_);
  if (step == SQLITE_ROW) {
    ++row_;
    return kRow;
  }
  if (step == SQLITE_DONE) return kEnd;
  error = step_failure(step);
  return kError;
}

std::string SqliteSource::step_failure(int step) const {
  std::string where = "row " + std::to_string(row_ + 1);
  if (step == SQLITE_INTERRUPT && deadline_.passed()) return deadline_.problem(where);
  if (step == SQLITE_TOOBIG) return where + ": a value longer than 64 MiB";
  if (step == SQLITE_FULL && sqlite_temp_limit_reached()) {
    return where + ": the query needs more than " + std::to_string(sqlite_temp_limit() >> 20) +
           " MiB of temporary files (sorting, grouping, recursive rows)";
  }
  return where + ": " + reason();
}

Value SqliteSource::value(int column) {
  switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER:
      return Value::of_number(static_cast<double>(sqlite3_column_int64(statement_, column)));
    case SQLITE_FLOAT: {
      // SQLite keeps infinities; a number here is always finite.
      double n = sqlite3_column_double(statement_, column);
      return std::isfinite(n) ? Value::of_number(n) : Value::missing(Missing::kOutOfRange);
    }
    case SQLITE_TEXT: {
      const unsigned char* text = sqlite3_column_text(statement_, column);
      int size = sqlite3_column_bytes(statement_, column);
      return Value::of_text(std::string_view(reinterpret_cast<const char*>(text), size));
    }
    case SQLITE_BLOB: {
      const void* blob = sqlite3_column_blob(statement_, column);
      int size = sqlite3_column_bytes(statement_, column);
      return Value::of_text(std::string_view(static_cast<const char*>(blob), size));
    }
    default:
      return Value::missing(Missing::kNull);
  }
}

}  // namespace data
