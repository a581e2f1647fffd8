// What is shown of a PostgreSQL connection name.
#include "data/source/postgres_name.h"

#include <gtest/gtest.h>

namespace data {

namespace {

// Checks two string functions without a server or libpq: which names count as a PostgreSQL
// database, and what stays of a name once its password is cut out. A bare "postgresql:" already
// counts, since the prefix alone decides.
TEST(PostgresName, TheNamesOfADatabase) {
  for (const char* name : {"postgresql://db/sales", "postgres://db", "postgresql:host=db",
                           "postgresql:", "postgresql:sales"}) {
    EXPECT_TRUE(is_postgres_name(name)) << name;
  }
  // The prefix must open the name in lower case, and the short "postgres" spelling counts only
  // with "://", so "postgres:host=db" is refused.
  for (const char* name :
       {"sales.csv", "postgresql", "postgres:host=db", "-", "./postgresql:x", "POSTGRESQL://db"}) {
    EXPECT_FALSE(is_postgres_name(name)) << name;
  }
}

TEST(PostgresName, ThePasswordIsLeftOutWhereLibpqWouldReadIt) {
  struct Case {
    const char* name;
    const char* shown;
  };
  const Case cases[] = {
      {"postgresql://ann:secret@db/sales", "postgresql://ann@db/sales"},
      {"postgres://ann:se:cr@t@db:5433/sales", "postgres://ann@t@db:5433/sales"},
      {"postgresql://ann@db/sales", "postgresql://ann@db/sales"},
      {"postgresql://ann:@db", "postgresql://ann@db"},
      // The userinfo ends at the first '/': a ':' after it is a port's.
      {"postgresql://db:5432/sales?user=ann", "postgresql://db:5432/sales?user=ann"},
      {"postgresql://db/sales?password=secret", "postgresql://db/sales"},
      {"postgresql://db/sales?password=secret&user=ann", "postgresql://db/sales?user=ann"},
      {"postgresql://db/sales?user=ann&pass%77ord=secret&sslmode=require",
       "postgresql://db/sales?user=ann&sslmode=require"},
      {"postgresql://ann:x@db/s?user=bob&password=y", "postgresql://ann@db/s?user=bob"},
      {"postgresql://db/s?password=x&password=y", "postgresql://db/s?"},
      {"postgresql:host=db password=secret dbname=sales", "postgresql:host=db dbname=sales"},
      {"postgresql:password = 'it\\'s a secret' dbname=sales", "postgresql: dbname=sales"},
      // What libpq cannot read is not shown.
      {"postgresql:password='it''s' dbname=sales", "postgresql:"},
      {"postgresql:dbname=sales se cret", "postgresql:dbname=sales"},
      {"postgresql:host=db password=se\\ cret", "postgresql:host=db"},
      {"postgresql:host=db", "postgresql:host=db"},
      {"postgresql:sales", "postgresql:sales"},
      {"sales:password=x.csv", "sales:password=x.csv"},
  };
  for (const Case& c : cases) EXPECT_EQ(without_password(c.name), c.shown) << c.name;
}

}  // namespace

}  // namespace data
