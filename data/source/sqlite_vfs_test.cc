// The SQLite VFS: nothing created or written beside a database, temporary files counted.
#include "data/source/sqlite_vfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// A fresh folder for the test's databases, removed with them at the end.
struct Folder {
  Folder() {
    char name[] = "/tmp/grf-vfs-test-XXXXXX";
    path = mkdtemp(name);
  }
  ~Folder() {
    std::string rm = "rm -rf '" + path + "'";
    EXPECT_EQ(system(rm.c_str()), 0);
  }
  std::string path;
};

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

TEST(SqliteVfs, NeverCreatesADatabase) {
  Folder folder;
  std::string path = folder.path + "/new.db";
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           data::sqlite_vfs_name());
  sqlite3_close(db);
  EXPECT_NE(rc, SQLITE_OK);
  EXPECT_FALSE(exists(path));
}

TEST(SqliteVfs, NeverWritesADatabase) {
  Folder folder;
  std::string path = folder.path + "/t.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, data::sqlite_vfs_name()),
            SQLITE_OK);
  EXPECT_NE(sqlite3_exec(db, "INSERT INTO t VALUES (1)", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_NE(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  EXPECT_FALSE(exists(path + "-journal"));
  EXPECT_FALSE(exists(path + "-wal"));
  EXPECT_FALSE(exists(path + "-shm"));
}

// The bytes of temporary files count while a sort holds them and are given back when its
// statement ends, so that queries in turn never add up to the bound.
TEST(SqliteVfs, CountsTemporaryFilesWhileTheyAreOpen) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, data::sqlite_vfs_name()),
            SQLITE_OK);
  const char* sql =
      "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 200000) "
      "SELECT n, printf('%.40c', 'x') FROM c ORDER BY n DESC";
  std::int64_t before = data::sqlite_temp_bytes();
  for (int run = 0; run < 3; ++run) {
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 200000);
    EXPECT_GT(data::sqlite_temp_bytes(), before + (1 << 20));
    sqlite3_finalize(statement);
    EXPECT_EQ(data::sqlite_temp_bytes(), before);
  }
  sqlite3_close(db);
  EXPECT_EQ(data::sqlite_temp_limit(), data::kSqliteTempLimit);
  EXPECT_FALSE(data::sqlite_temp_limit_reached());
}

}  // namespace
