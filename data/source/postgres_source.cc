// Reading rows from a PostgreSQL session, each value by its column's type.
#include "data/source/postgres_source.h"

#include "data/value.h"

namespace data {

namespace {

// The built-in types' oids (pg_type.oid), which never change.
enum TypeOid : unsigned {
  kBool = 16,
  kInt8 = 20,
  kInt2 = 21,
  kInt4 = 23,
  kOid = 26,
  kFloat4 = 700,
  kFloat8 = 701,
  kNumeric = 1700,
};

bool numeric_type(unsigned type) {
  switch (type) {
    case kInt8:
    case kInt2:
    case kInt4:
    case kOid:
    case kFloat4:
    case kFloat8:
    case kNumeric:
      return true;
    default:
      return false;
  }
}

// A number's text output that the number rule does not take: NaN and the infinities have
// no finite value; any other is beyond a double's range (a numeric of 400 digits).
Value not_a_double(std::string_view text) {
  if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
  return Value::missing(text == "NaN" || text == "Infinity" ? Missing::kOutOfRange
                                                            : Missing::kBeyondRange);
}

}  // namespace

std::string PostgresSource::table_query(const std::string& table) {
  std::size_t dot = table.find('.');
  std::string name = dot == std::string::npos
                         ? PostgresSession::quoted_identifier(table)
                         : PostgresSession::quoted_identifier(table.substr(0, dot)) + "." +
                               PostgresSession::quoted_identifier(table.substr(dot + 1));
  return "SELECT * FROM " + name;
}

bool PostgresSource::open(const std::string& name, const std::string& table,
                          const std::string& query, const Deadline& deadline, std::string& error) {
  if (table.empty() && query.empty()) {
    error = "a PostgreSQL database is read with --table NAME or --query SELECT...";
    return false;
  }
  deadline_ = deadline;
  if (!session_.connect(name, deadline.seconds_left(), error)) return false;
  ordered_ = table.empty();
  std::string sql = table.empty() ? query : table_query(table);
  if (!session_.prepare(sql, error)) {
    error = (table.empty() ? "cannot run the query: " : "cannot read the table: ") + error;
    return false;
  }
  for (int i = 0; i < session_.columns(); ++i) {
    columns_.push_back(session_.column_name(i));
    types_.push_back(session_.column_type(i));
  }
  if (!session_.run(error)) {
    error = "cannot run the query: " + error;
    return false;
  }
  return true;
}

TableSource::Status PostgresSource::next(std::string& error) {
  std::string reason;
  switch (session_.next(reason)) {
    case PostgresSession::kRow:
      ++row_;
      return kRow;
    case PostgresSession::kEnd:
      return kEnd;
    case PostgresSession::kError:
      break;
  }
  std::string where = "row " + std::to_string(row_ + 1);
  if (session_.timed_out()) {
    error = deadline_.problem(where);
  } else if (row_ == 0) {
    // What stops the query before any row, as a write refused, stops the query itself.
    error = "cannot run the query: " + reason;
  } else {
    error = where + ": " + reason;
  }
  return kError;
}

Value PostgresSource::value(int column) {
  std::optional<std::string_view> field = session_.field(column);
  if (!field) return Value::missing(Missing::kNull);
  std::string_view text = *field;
  unsigned type = types_[static_cast<std::size_t>(column)];
  if (type == kBool) return Value::of_logical(text == "t");
  if (numeric_type(type)) {
    double n;
    return text_to_number(text, n) ? Value::of_number(n) : not_a_double(text);
  }
  return Value::of_text(text);
}

}  // namespace data
