// A lexer of PostgreSQL's statements, as far as telling where one ends.
#include "data/source/sql_statement_lexer.h"

#include <cctype>

namespace data {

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
    if (std::isspace(static_cast<unsigned char>(c))) {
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

}  // namespace data
