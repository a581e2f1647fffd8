// The SQLite VFS every database is read through: SQLite's default one, except that it
// never creates or writes a file beside the database (a -wal, -shm or -journal file is
// only ever opened read-only, and only when it is there), can read a WAL database whose
// -shm file is missing by keeping the WAL's index in memory, and bounds the temporary
// files of a query (sorts, recursive queries, ephemeral tables) to a total size.
#pragma once

#include <cstdint>

namespace data {

// The VFS's name for sqlite3_open_v2, registered at the first call (thread-safe), or
// nullptr when SQLite could not register it.
const char* sqlite_vfs_name();

// The URI parameter (as "NAME=1") that makes a database's connection keep the WAL's index
// in memory instead of opening or creating its -shm file. Only for a database that no
// other connection uses: nothing then tells this one of another's writes.
inline constexpr const char* kSqliteNoShmParameter = "grf_no_shm=1";

// The bound on the bytes of every temporary file SQLite has open at once, in all: 512 MiB.
// A write past it fails as a full disk does (SQLITE_FULL), and sqlite_temp_limit_reached()
// then tells it apart from a disk that is really full.
inline constexpr std::int64_t kSqliteTempLimit = std::int64_t{512} << 20;

// The bound in force: kSqliteTempLimit, or the MiB of the environment variable
// GRF_TEST_SQLITE_TEMP_MIB when it holds a positive number below it (for tests, which
// reach a smaller bound fast; it never raises the bound). Read once.
std::int64_t sqlite_temp_limit();

// The bytes of SQLite's temporary files open now, in all.
std::int64_t sqlite_temp_bytes();

// Whether a temporary file's write was refused for passing sqlite_temp_limit().
bool sqlite_temp_limit_reached();

}  // namespace data
