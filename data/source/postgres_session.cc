// A read-only PostgreSQL session through libpq's C interface. libpq is opened at the first
// connection rather than linked: it brings some twenty-five libraries of its own (TLS,
// Kerberos, LDAP, ...), which every run that reads no PostgreSQL source would load for
// nothing.
#include "data/source/postgres_session.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>
#include <vector>

#ifndef GRFEDIT_LIBPQ_LINKED
#include <dlfcn.h>
#endif

namespace data {

namespace {

// Every libpq function the session calls.
#define GRFEDIT_LIBPQ_FUNCTIONS(X) \
  X(PQcancel)                      \
  X(PQclear)                       \
  X(PQconnectdbParams)             \
  X(PQconninfoFree)                \
  X(PQconninfoParse)               \
  X(PQdescribePrepared)            \
  X(PQerrorMessage)                \
  X(PQexec)                        \
  X(PQfinish)                      \
  X(PQfname)                       \
  X(PQfreeCancel)                  \
  X(PQfreemem)                     \
  X(PQftype)                       \
  X(PQgetCancel)                   \
  X(PQgetisnull)                   \
  X(PQgetlength)                   \
  X(PQgetResult)                   \
  X(PQgetvalue)                    \
  X(PQnfields)                     \
  X(PQprepare)                     \
  X(PQresultErrorField)            \
  X(PQresultErrorMessage)          \
  X(PQresultStatus)                \
  X(PQsendQueryPrepared)           \
  X(PQsetNoticeProcessor)          \
  X(PQsetSingleRowMode)            \
  X(PQstatus)

// libpq's functions, each of the type its header declares.
struct Libpq {
#define GRFEDIT_LIBPQ_POINTER(name) decltype(&::name) name = nullptr;
  GRFEDIT_LIBPQ_FUNCTIONS(GRFEDIT_LIBPQ_POINTER)
#undef GRFEDIT_LIBPQ_POINTER
};

constexpr const char kLibpqName[] = "libpq.so.5";

struct LoadedLibpq {
  Libpq functions;
  std::string error;  // why libpq could not be loaded; empty once it is
};

LoadedLibpq load_libpq() {
  LoadedLibpq loaded;
#ifdef GRFEDIT_LIBPQ_LINKED
  // A fully static grf carries libpq's archive.
#define GRFEDIT_LIBPQ_LINK(name) loaded.functions.name = &::name;
  GRFEDIT_LIBPQ_FUNCTIONS(GRFEDIT_LIBPQ_LINK)
#undef GRFEDIT_LIBPQ_LINK
#else
  auto failed = [&loaded] {
    const char* why = dlerror();
    loaded.error = std::string(kLibpqName) + " cannot be loaded: " + (why ? why : "unknown error") +
                   "; install libpq5";
    loaded.functions = {};
    return loaded;
  };
  // Kept open for the rest of the run.
  void* library = dlopen(kLibpqName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return failed();
#define GRFEDIT_LIBPQ_LOOK_UP(name)                                                   \
  loaded.functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
  if (loaded.functions.name == nullptr) return failed();
  GRFEDIT_LIBPQ_FUNCTIONS(GRFEDIT_LIBPQ_LOOK_UP)
#undef GRFEDIT_LIBPQ_LOOK_UP
#endif
  return loaded;
}

// libpq, loaded by the first call of any thread.
const LoadedLibpq& libpq() {
  static const LoadedLibpq loaded = load_libpq();
  return loaded;
}

// libpq's functions, once a session has connected (libpq then loaded).
const Libpq& pq() { return libpq().functions; }

constexpr std::string_view kUrlPrefixes[] = {"postgresql://", "postgres://"};
constexpr std::string_view kKeywordPrefix = "postgresql:";

// The SQLSTATE of a statement the server stopped: cancelled, by a request or its timeout.
constexpr std::string_view kQueryCanceled = "57014";
// The SQLSTATE of a write refused in a read-only transaction.
constexpr std::string_view kReadOnlyTransaction = "25006";

bool is_url(std::string_view data) {
  for (std::string_view prefix : kUrlPrefixes) {
    if (data.starts_with(prefix)) return true;
  }
  return false;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A URL's %-encoded text decoded (a bad escape kept as it is).
std::string percent_decoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
        hex_digit(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The parts of a connection name that hold a password, as libpq reads them: a URL's
// userinfo after its first ':' and any "password" query parameter; a keyword string's
// password=VALUE pairs (with the blanks around them).
struct Span {
  std::size_t begin, end;              // what is left out of the shown name
  std::size_t value_begin, value_end;  // the password as written
};

std::vector<Span> url_password_spans(std::string_view url) {
  std::vector<Span> spans;
  std::size_t start = url.find("://") + 3;
  // libpq looks for the userinfo's '@' up to the first '/'.
  std::size_t at = url.find_first_of("@/", start);
  std::size_t after_userinfo = start;
  if (at != std::string_view::npos && url[at] == '@') {
    std::size_t colon = url.find(':', start);
    if (colon < at) spans.push_back({colon, at, colon + 1, at});
    after_userinfo = at + 1;
  }
  std::size_t question = url.find('?', after_userinfo);
  if (question == std::string_view::npos) return spans;
  std::size_t p = question + 1;
  while (p <= url.size()) {
    std::size_t amp = url.find('&', p);
    if (amp == std::string_view::npos) amp = url.size();
    std::string_view pair = url.substr(p, amp - p);
    std::size_t eq = pair.find('=');
    if (eq != std::string_view::npos && percent_decoded(pair.substr(0, eq)) == "password") {
      // The pair and the '&' after it; the last one takes the separator before it.
      std::size_t begin = p, end = amp < url.size() ? amp + 1 : amp;
      if (amp == url.size()) begin = p - 1;
      spans.push_back({begin, end, p + eq + 1, amp});
    }
    p = amp + 1;
  }
  return spans;
}

bool blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::vector<Span> keyword_password_spans(std::string_view text) {
  std::vector<Span> spans;
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t pair_begin = p;
    while (p < text.size() && blank(text[p])) ++p;
    if (p == text.size()) break;
    std::size_t key_begin = p;
    while (p < text.size() && text[p] != '=' && !blank(text[p])) ++p;
    std::string_view key = text.substr(key_begin, p - key_begin);
    while (p < text.size() && blank(text[p])) ++p;
    if (p == text.size() || text[p] != '=') {
      // libpq refuses the rest, and none of it is shown: it may be a password mistyped.
      spans.push_back({pair_begin, text.size(), text.size(), text.size()});
      return spans;
    }
    ++p;
    while (p < text.size() && blank(text[p])) ++p;
    std::size_t value_begin = p;
    if (p < text.size() && text[p] == '\'') {
      ++p;
      while (p < text.size() && text[p] != '\'') p += text[p] == '\\' ? 2 : 1;
      if (p < text.size()) ++p;
    } else {
      while (p < text.size() && !blank(text[p])) p += text[p] == '\\' ? 2 : 1;
    }
    p = std::min(p, text.size());
    if (key == "password") spans.push_back({pair_begin, p, value_begin, p});
  }
  return spans;
}

std::vector<Span> password_spans(std::string_view data) {
  if (is_url(data)) return url_password_spans(data);
  // Without a '=', the rest is a database's name.
  if (data.starts_with(kKeywordPrefix) && data.find('=') != std::string_view::npos) {
    std::vector<Span> spans = keyword_password_spans(data.substr(kKeywordPrefix.size()));
    for (Span& s : spans) {
      s.begin += kKeywordPrefix.size();
      s.end += kKeywordPrefix.size();
      s.value_begin += kKeywordPrefix.size();
      s.value_end += kKeywordPrefix.size();
    }
    return spans;
  }
  return {};
}

// What libpq is given: a URL as it is, a keyword string without its prefix.
std::string conninfo(std::string_view name) {
  if (is_url(name)) return std::string(name);
  return std::string(name.substr(kKeywordPrefix.size()));
}

// text with every occurrence of each secret taken out.
std::string without_secrets(std::string text, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    if (secret.empty()) continue;
    for (std::size_t at; (at = text.find(secret)) != std::string::npos;) {
      text.replace(at, secret.size(), "***");
    }
  }
  return text;
}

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

namespace {

// Whether sql holds more than one statement: a ';' outside quotes, quoted identifiers,
// dollar-quoted texts and comments, followed by anything but blanks, ';' and comments.
// Sets empty when it holds none.
bool several_statements(std::string_view sql, bool& empty) {
  bool ended = false;  // a ';' came after a statement
  empty = true;
  std::size_t p = 0, n = sql.size();
  while (p < n) {
    char c = sql[p];
    if (blank(c)) {
      ++p;
      continue;
    }
    if (c == '-' && p + 1 < n && sql[p + 1] == '-') {
      while (p < n && sql[p] != '\n') ++p;
      continue;
    }
    if (c == '/' && p + 1 < n && sql[p + 1] == '*') {
      int depth = 0;
      while (p < n) {
        if (sql.compare(p, 2, "/*") == 0) {
          ++depth;
          p += 2;
        } else if (sql.compare(p, 2, "*/") == 0) {
          p += 2;
          if (--depth == 0) break;
        } else {
          ++p;
        }
      }
      continue;
    }
    if (c == ';') {
      ended = !empty;
      ++p;
      continue;
    }
    if (ended) return true;
    empty = false;
    if (c == '\'' || c == '"') {
      // E'...' texts take backslash escapes; the others double their quote.
      bool backslashes = c == '\'' && p > 0 && (sql[p - 1] == 'E' || sql[p - 1] == 'e');
      ++p;
      while (p < n) {
        if (backslashes && sql[p] == '\\') {
          p += 2;
        } else if (sql[p] == c) {
          ++p;
          if (p < n && sql[p] == c) {
            ++p;
          } else {
            break;
          }
        } else {
          ++p;
        }
      }
      continue;
    }
    if (c == '$') {
      // $tag$ ... $tag$, the tag an identifier or nothing; a $1 is a parameter.
      std::size_t q = p + 1;
      while (q < n && (std::isalnum(static_cast<unsigned char>(sql[q])) || sql[q] == '_' ||
                       static_cast<unsigned char>(sql[q]) >= 0x80)) {
        ++q;
      }
      if (q < n && sql[q] == '$' &&
          !(q > p + 1 && std::isdigit(static_cast<unsigned char>(sql[p + 1])))) {
        std::string_view tag = sql.substr(p, q - p + 1);
        std::size_t close = sql.find(tag, q + 1);
        p = close == std::string_view::npos ? n : close + tag.size();
        continue;
      }
      p = q;
      continue;
    }
    // A word or symbol: up to the next character that starts something above. Letters,
    // digits and '_' go together so that E'' is seen after its E.
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
        static_cast<unsigned char>(c) >= 0x80) {
      while (p < n && (std::isalnum(static_cast<unsigned char>(sql[p])) || sql[p] == '_' ||
                       static_cast<unsigned char>(sql[p]) >= 0x80 || sql[p] == '$')) {
        ++p;
      }
      continue;
    }
    ++p;
  }
  return false;
}

}  // namespace

std::string statement_problem(std::string_view sql) {
  bool empty = true;
  if (several_statements(sql, empty)) return "the query must be one statement";
  if (empty) return "the query is empty";
  return {};
}

bool is_postgres_name(std::string_view data) {
  return data.starts_with(kKeywordPrefix) || is_url(data);
}

std::string without_password(std::string_view data) {
  std::vector<Span> spans = password_spans(data);
  std::string shown;
  std::size_t from = 0;
  for (const Span& s : spans) {
    // Spans may overlap: a last parameter takes the separator before it.
    std::size_t begin = std::max(s.begin, from);
    shown.append(data.substr(from, begin - from));
    from = std::max(from, s.end);
  }
  shown.append(data.substr(from));
  if (!is_url(data)) {
    while (shown.size() > kKeywordPrefix.size() && blank(shown.back())) shown.pop_back();
  }
  return shown;
}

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
  std::string info = conninfo(name);
  // The password as libpq reads it, and as it is written, kept out of every message.
  std::vector<std::string>& secrets = secrets_;
  for (const Span& s : password_spans(name)) {
    std::string_view written = name.substr(s.value_begin, s.value_end - s.value_begin);
    secrets.emplace_back(written);
    if (is_url(name)) secrets.push_back(percent_decoded(written));
  }
  bool keywords = is_url(name) || info.find('=') != std::string::npos;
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
