// SQLite databases for end-to-end cases, made with SQLite itself.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace e2e {

// A file's bytes.
inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The bytes of a database that the SQL statements made, to put in a sandbox.
inline std::string database(const std::string& sql) {
  char path[] = "/tmp/grf-e2e-db-XXXXXX";
  int fd = mkstemp(path);
  close(fd);
  sqlite3* db = nullptr;
  sqlite3_open(path, &db);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
      << (message ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
  std::string bytes = slurp(path);
  unlink(path);
  return bytes;
}

// A database in WAL mode whose changes the SQL statements made are all in its -wal file,
// as a writer's files are while it runs: the database's bytes and its -wal's.
struct WalFiles {
  std::string db;
  std::string wal;
};
inline WalFiles wal_database(const std::string& sql) {
  char path[] = "/tmp/grf-e2e-db-XXXXXX";
  int fd = mkstemp(path);
  close(fd);
  sqlite3* db = nullptr;
  sqlite3_open(path, &db);
  char* message = nullptr;
  std::string all = "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; " + sql;
  EXPECT_EQ(sqlite3_exec(db, all.c_str(), nullptr, nullptr, &message), SQLITE_OK)
      << (message ? message : "");
  sqlite3_free(message);
  WalFiles files{slurp(path), slurp(std::string(path) + "-wal")};
  sqlite3_close(db);
  unlink(path);
  return files;
}

}  // namespace e2e
