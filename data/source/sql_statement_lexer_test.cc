// Which queries are one statement.
#include "data/source/sql_statement_lexer.h"

#include <gtest/gtest.h>

namespace data {

namespace {

// Runs statement_problem over a table of queries, where an empty problem means exactly one
// statement, and trailing ';', blanks and comments add none.
TEST(PostgresQuery, OneStatementIsFoundAsTheServerParsesIt) {
  struct Case {
    const char* sql;
    const char* problem;
  };
  const char* kSeveral = "the query must be one statement";
  const char* kEmpty = "the query is empty";
  // The C++ escapes hide what the lexer sees. E'\'; DROP TABLE t; --' is a single text, its first
  // inner quote escaped, while in E'\\' the backslashes pair up, the text closes and the ';' after
  // it separates two statements.
  const Case cases[] = {
      {"SELECT 1", ""},
      {"SELECT 1;", ""},
      {" SELECT 1 ; ;\n-- done\n", ""},
      {"SELECT ';' AS a", ""},
      {"SELECT 'it''s; here'", ""},
      {"SELECT E'\\'; DROP TABLE t; --'", ""},
      {"SELECT \"a;b\" FROM t", ""},
      {"SELECT $$;$$, $tag$ $$ ; $tag$", ""},
      {"SELECT 1 -- ; DROP TABLE t", ""},
      {"SELECT /* ; /* nested ; */ still ; */ 1", ""},
      {"SELECT $1", ""},
      {"SELECT 1; DROP TABLE t", kSeveral},
      {"SELECT 1;SELECT 2", kSeveral},
      {"SELECT 'a''; DELETE FROM t", ""},  // the text never ends: the server refuses it
      {"SELECT 'x'; DELETE FROM t", kSeveral},
      {"SELECT $a$ x $a$; DELETE FROM t", kSeveral},
      {"SELECT E'\\\\'; DELETE FROM t", kSeveral},
      {"SELECT 1 /* */; SELECT 2", kSeveral},
      {"", kEmpty},
      {" ; -- nothing\n", kEmpty},
  };
  for (const Case& c : cases) EXPECT_EQ(statement_problem(c.sql), c.problem) << c.sql;
}

}  // namespace

}  // namespace data
