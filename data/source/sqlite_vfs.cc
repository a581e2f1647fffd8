// A VFS shim over SQLite's default VFS: each file is the default VFS's file behind a
// header of ours, and every method passes through but those that would create, write or
// delete beside the database, the -shm methods of a connection that keeps its WAL index
// in memory, and the writes that grow a temporary file.
#include "data/source/sqlite_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace data {

namespace {

std::atomic<std::int64_t> temp_bytes{0};  // of every temporary file open, in all
std::atomic<bool> temp_refused{false};

struct ShimFile {
  sqlite3_file base;   // its pMethods are kMethods once the real file is open
  sqlite3_file* real;  // the default VFS's file, in the same allocation, after this
  bool temporary;      // a temporary file, whose size counts against the limit
  bool no_shm;         // a database whose WAL index is kept in memory
  std::int64_t size;   // the bytes it holds, as far as its writes tell
};

constexpr int kRealOffset = (sizeof(ShimFile) + 15) / 16 * 16;

ShimFile& shim(sqlite3_file* f) { return *reinterpret_cast<ShimFile*>(f); }
sqlite3_file* real(sqlite3_file* f) { return shim(f).real; }
const sqlite3_io_methods& io(sqlite3_file* f) { return *real(f)->pMethods; }

sqlite3_vfs* real_vfs(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int shim_close(sqlite3_file* f) {
  int rc = io(f).xClose(real(f));
  if (shim(f).temporary) temp_bytes -= shim(f).size;
  return rc;
}

int shim_read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return io(f).xRead(real(f), buffer, amount, offset);
}

int shim_write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  ShimFile& file = shim(f);
  if (!file.temporary) return SQLITE_READONLY;
  std::int64_t end = offset + amount;
  if (end > file.size) {
    std::int64_t grow = end - file.size;
    if (temp_bytes.fetch_add(grow) + grow > sqlite_temp_limit()) {
      temp_bytes -= grow;
      temp_refused = true;
      return SQLITE_FULL;
    }
    file.size = end;
  }
  return io(f).xWrite(real(f), buffer, amount, offset);
}

int shim_truncate(sqlite3_file* f, sqlite3_int64 size) {
  ShimFile& file = shim(f);
  if (!file.temporary) return SQLITE_READONLY;
  int rc = io(f).xTruncate(real(f), size);
  if (rc == SQLITE_OK && size < file.size) {
    temp_bytes -= file.size - size;
    file.size = size;
  }
  return rc;
}

int shim_sync(sqlite3_file* f, int flags) { return io(f).xSync(real(f), flags); }
int shim_file_size(sqlite3_file* f, sqlite3_int64* size) { return io(f).xFileSize(real(f), size); }
int shim_lock(sqlite3_file* f, int level) { return io(f).xLock(real(f), level); }
int shim_unlock(sqlite3_file* f, int level) { return io(f).xUnlock(real(f), level); }
int shim_check_reserved(sqlite3_file* f, int* out) {
  return io(f).xCheckReservedLock(real(f), out);
}
int shim_file_control(sqlite3_file* f, int op, void* arg) {
  return io(f).xFileControl(real(f), op, arg);
}
int shim_sector_size(sqlite3_file* f) { return io(f).xSectorSize(real(f)); }
int shim_device(sqlite3_file* f) { return io(f).xDeviceCharacteristics(real(f)); }

// Without a -shm file, SQLite is told the index cannot be shared (as for a -shm it may
// only read with no writer about): it then builds the index from the WAL in its own
// memory, reading the WAL alone.
int shim_shm_map(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  if (shim(f).no_shm) {
    *out = nullptr;
    return SQLITE_READONLY_CANTINIT;
  }
  if (io(f).iVersion < 2) return SQLITE_IOERR_SHMMAP;
  return io(f).xShmMap(real(f), page, size, extend, out);
}
int shim_shm_lock(sqlite3_file* f, int offset, int n, int flags) {
  if (shim(f).no_shm) return SQLITE_OK;
  return io(f).xShmLock(real(f), offset, n, flags);
}
void shim_shm_barrier(sqlite3_file* f) {
  if (shim(f).no_shm) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return;
  }
  io(f).xShmBarrier(real(f));
}
int shim_shm_unmap(sqlite3_file* f, int remove) {
  if (shim(f).no_shm) return SQLITE_OK;
  return io(f).xShmUnmap(real(f), remove);
}
int shim_fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  if (io(f).iVersion < 3) {
    *out = nullptr;
    return SQLITE_OK;
  }
  return io(f).xFetch(real(f), offset, amount, out);
}
int shim_unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
  if (io(f).iVersion < 3) return SQLITE_OK;
  return io(f).xUnfetch(real(f), offset, page);
}

const sqlite3_io_methods kMethods = {
    3,
    shim_close,
    shim_read,
    shim_write,
    shim_truncate,
    shim_sync,
    shim_file_size,
    shim_lock,
    shim_unlock,
    shim_check_reserved,
    shim_file_control,
    shim_sector_size,
    shim_device,
    shim_shm_map,
    shim_shm_lock,
    shim_shm_barrier,
    shim_shm_unmap,
    shim_fetch,
    shim_unfetch,
};

constexpr int kTemporaryKinds = SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL |
                                SQLITE_OPEN_TRANSIENT_DB | SQLITE_OPEN_SUBJOURNAL;

// A file beside the database (the database itself, its -wal, -journal or -shm) opens
// read-only and never created; a temporary file (no name, or of a temporary kind) as
// SQLite asks.
int shim_open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  ShimFile& file = shim(f);
  file.base.pMethods = nullptr;
  file.real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kRealOffset);
  file.real->pMethods = nullptr;
  file.temporary = name == nullptr || (flags & kTemporaryKinds) != 0;
  file.no_shm =
      (flags & SQLITE_OPEN_MAIN_DB) != 0 && sqlite3_uri_boolean(name, "grf_no_shm", 0) != 0;
  file.size = 0;
  if (!file.temporary) {
    flags &= ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE |
               SQLITE_OPEN_DELETEONCLOSE);
    flags |= SQLITE_OPEN_READONLY;
  }
  sqlite3_vfs* base = real_vfs(vfs);
  int rc = base->xOpen(base, name, file.real, flags, out_flags);
  // SQLite closes a file whose methods are set, even when its open failed.
  if (file.real->pMethods != nullptr) file.base.pMethods = &kMethods;
  return rc;
}

// Nothing beside a database is ever deleted: this VFS's connections only read.
int shim_delete(sqlite3_vfs*, const char*, int) { return SQLITE_IOERR_DELETE; }
int shim_access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
  return real_vfs(vfs)->xAccess(real_vfs(vfs), name, flags, out);
}
int shim_full_pathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  return real_vfs(vfs)->xFullPathname(real_vfs(vfs), name, size, out);
}
int shim_randomness(sqlite3_vfs* vfs, int size, char* out) {
  return real_vfs(vfs)->xRandomness(real_vfs(vfs), size, out);
}
int shim_sleep(sqlite3_vfs* vfs, int microseconds) {
  return real_vfs(vfs)->xSleep(real_vfs(vfs), microseconds);
}
int shim_current_time(sqlite3_vfs* vfs, double* out) {
  return real_vfs(vfs)->xCurrentTime(real_vfs(vfs), out);
}
int shim_last_error(sqlite3_vfs* vfs, int size, char* out) {
  return real_vfs(vfs)->xGetLastError ? real_vfs(vfs)->xGetLastError(real_vfs(vfs), size, out) : 0;
}
int shim_current_time_int64(sqlite3_vfs* vfs, sqlite3_int64* out) {
  if (real_vfs(vfs)->iVersion >= 2 && real_vfs(vfs)->xCurrentTimeInt64) {
    return real_vfs(vfs)->xCurrentTimeInt64(real_vfs(vfs), out);
  }
  double days = 0;
  int rc = real_vfs(vfs)->xCurrentTime(real_vfs(vfs), &days);
  *out = static_cast<sqlite3_int64>(days * 86400000.0);
  return rc;
}

const char* register_vfs() {
  if (sqlite3_initialize() != SQLITE_OK) return nullptr;
  sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
  if (base == nullptr) return nullptr;
  static sqlite3_vfs vfs{};
  vfs.iVersion = 2;
  vfs.szOsFile = kRealOffset + base->szOsFile;
  vfs.mxPathname = base->mxPathname;
  vfs.zName = "grf-read-only";
  vfs.pAppData = base;
  vfs.xOpen = shim_open;
  vfs.xDelete = shim_delete;
  vfs.xAccess = shim_access;
  vfs.xFullPathname = shim_full_pathname;
  // No extension is ever loaded (the connections switch loading off).
  vfs.xDlOpen = nullptr;
  vfs.xDlError = nullptr;
  vfs.xDlSym = nullptr;
  vfs.xDlClose = nullptr;
  vfs.xRandomness = shim_randomness;
  vfs.xSleep = shim_sleep;
  vfs.xCurrentTime = shim_current_time;
  vfs.xGetLastError = shim_last_error;
  vfs.xCurrentTimeInt64 = shim_current_time_int64;
  if (sqlite3_vfs_register(&vfs, 0) != SQLITE_OK) return nullptr;
  return vfs.zName;
}

}  // namespace

const char* sqlite_vfs_name() {
  static const char* name = register_vfs();
  return name;
}

std::int64_t sqlite_temp_limit() {
  static const std::int64_t limit = [] {
    const char* mib = std::getenv("GRF_TEST_SQLITE_TEMP_MIB");
    long long n = mib ? std::strtoll(mib, nullptr, 10) : 0;
    // The variable only lowers the bound.
    return n > 0 && n < (kSqliteTempLimit >> 20) ? std::int64_t{n} << 20 : kSqliteTempLimit;
  }();
  return limit;
}

std::int64_t sqlite_temp_bytes() { return temp_bytes; }

bool sqlite_temp_limit_reached() { return temp_refused; }

}  // namespace data
