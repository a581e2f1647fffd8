// Choosing the reader for a data file: its bytes decompressed when they are compressed,
// its format told by table_format (or named by the caller), and the reader of that format
// opened over them.
#include "data/source/open_table.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "data/source/compressed_input.h"
#include "data/source/csv_source.h"
#include "data/source/dbf_source.h"
#include "data/source/json_source.h"
#include "data/source/postgres_name.h"
#include "data/source/postgres_source.h"
#include "data/source/sqlite_source.h"
#include "io/fd_io.h"

namespace data {

namespace {

std::string failure(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// A descriptor closed when the last reader of it is gone (standard input is not closed).
class SharedFd {
 public:
  explicit SharedFd(int fd) : fd_(fd) {}
  ~SharedFd() {
    if (fd_ > STDIN_FILENO) close(fd_);
  }
  SharedFd(const SharedFd&) = delete;
  SharedFd& operator=(const SharedFd&) = delete;
  int fd() const { return fd_; }
  // The descriptor, no longer closed here.
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// A table's bytes from its start: the descriptor's, decompressed when they are gzip or
// zstd data, with the first bytes (of the table inside) read ahead to tell its format.
class TableBytes : public ByteInput {
 public:
  // A read that can wait (a pipe, a FIFO) waits until the deadline at most.
  TableBytes(std::shared_ptr<SharedFd> fd, Deadline deadline)
      : fd_(std::move(fd)), file_(fd_->fd(), deadline) {}

  // Reads the head; false with the reason in error.
  bool start(std::string& error) {
    if (!outer_.read_head(kTableHeadSize, error)) return false;
    top_ = &outer_;
    TableFormat outer = table_format({}, outer_.head());
    if (outer != TableFormat::kGzip && outer != TableFormat::kZstd) return true;
    compression_ = outer;
    decompressed_ = decompressed_input(outer_, outer);
    inner_ = std::make_unique<HeadInput>(*decompressed_);
    top_ = inner_.get();
    if (!inner_->read_head(kTableHeadSize, error)) return false;
    TableFormat inside = table_format({}, inner_->head());
    if (inside == TableFormat::kGzip || inside == TableFormat::kZstd) {
      error = "is compressed twice; decompress it once first";
      return false;
    }
    return true;
  }
  std::string_view head() const { return top_->head(); }
  // kGzip or kZstd for a compressed table, else kCsv.
  TableFormat compression() const { return compression_; }
  long read(char* buffer, std::size_t size, std::string& error) override {
    return top_->read(buffer, size, error);
  }
  bool file_position(int& fd, std::uint64_t& offset) const override {
    return compression_ == TableFormat::kCsv && outer_.file_position(fd, offset);
  }

 private:
  std::shared_ptr<SharedFd> fd_;
  FdInput file_;
  HeadInput outer_{file_};
  std::unique_ptr<ByteInput> decompressed_;
  std::unique_ptr<HeadInput> inner_;
  HeadInput* top_ = &outer_;
  TableFormat compression_ = TableFormat::kCsv;
};

// Copies the rest of bytes to a new temporary file; its descriptor (read from the start),
// or -1 with the reason in error. With path, the file's name is set there and the file
// stays until the caller removes it; without, it has no name from the start.
int spool(ByteInput& bytes, std::string* path, std::string& error) {
  const char* dir = getenv("TMPDIR");
  std::string name = std::string(dir && *dir ? dir : "/tmp") + "/grf-table-XXXXXX";
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    error = failure("cannot make a temporary copy");
    return -1;
  }
  if (path) {
    *path = name;
  } else {
    unlink(name.c_str());
  }
  std::unique_ptr<char[]> block(new char[CsvReader::kBlockSize]);
  for (;;) {
    long n = bytes.read(block.get(), CsvReader::kBlockSize, error);
    if (n == 0) break;
    if (n < 0 || !io::write_all(fd, block.get(), static_cast<std::size_t>(n))) {
      if (n > 0) error = failure("cannot make a temporary copy");
      close(fd);
      if (path) unlink(name.c_str());
      return -1;
    }
  }
  if (lseek(fd, 0, SEEK_SET) != 0) {
    error = failure("cannot make a temporary copy");
    close(fd);
    if (path) unlink(name.c_str());
    return -1;
  }
  return fd;
}

std::unique_ptr<TableSource> open_sqlite(const std::string& path, const SourceOptions& options,
                                         std::string& error) {
  auto source = std::make_unique<SqliteSource>();
  if (!source->open(path, options, error)) return nullptr;
  return source;
}

std::unique_ptr<TableSource> open_postgres(const std::string& name, const SourceOptions& options,
                                           std::string& error) {
  if (options.format) {
    error = "is a PostgreSQL database, which --data-format does not apply to";
    return nullptr;
  }
  auto source = std::make_unique<PostgresSource>();
  if (!source->open(name, options.table, options.query, options.deadline, error)) return nullptr;
  return source;
}

// open_table without the deadline.
std::unique_ptr<TableSource> open_any(const std::string& path, const SourceOptions& options,
                                      std::string& error, TableOrigin* origin) {
  if (is_postgres_name(path)) {
    if (origin) *origin = {TableFormat::kPostgresql, false, false};
    return open_postgres(path, options, error);
  }
  int fd = STDIN_FILENO;
  bool regular = false;
  if (path != "-") {
    // A FIFO's open waits for a writer; with a deadline it is opened at once instead and
    // made blocking again, and its first read waits for the writer until the deadline.
    bool at_once = options.deadline.set();
    fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | (at_once ? O_NONBLOCK : 0));
    if (fd < 0 || (at_once && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)) {
      error = failure("cannot open");
      if (fd >= 0) close(fd);
      return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      error = S_ISDIR(st.st_mode) ? "is a directory" : failure("cannot open");
      close(fd);
      return nullptr;
    }
    regular = S_ISREG(st.st_mode);
  }
  auto shared_fd = std::make_shared<SharedFd>(fd);
  auto bytes = std::make_unique<TableBytes>(shared_fd, options.deadline);
  if (!bytes->start(error)) return nullptr;
  bool compressed = bytes->compression() != TableFormat::kCsv;
  std::string_view name =
      compressed ? without_compression_extension(path, bytes->compression()) : path;
  TableFormat format = options.format ? *options.format : table_format(name, bytes->head());
  if (origin) *origin = {format, compressed, regular};
  if (std::string_view advice = refused_format_advice(format); !advice.empty()) {
    error = advice;
    return nullptr;
  }
  if (format == TableFormat::kSqlite) {
    if (regular && !compressed) {
      bytes.reset();
      return open_sqlite(path, options, error);
    }
    std::string copy;
    int copy_fd = spool(*bytes, &copy, error);
    if (copy_fd < 0) return nullptr;
    close(copy_fd);
    std::unique_ptr<TableSource> source = open_sqlite(copy, options, error);
    // The database stays open on the copy, which has no name from here on.
    unlink(copy.c_str());
    return source;
  }
  if (!options.table.empty() || !options.query.empty()) {
    error = "not an SQLite database, so --table and --query do not apply";
    return nullptr;
  }
  if (format == TableFormat::kDbf) {
    int dbf_fd = regular && !compressed ? shared_fd->release() : spool(*bytes, nullptr, error);
    if (dbf_fd < 0) return nullptr;
    auto source = std::make_unique<DbfSource>();
    if (!source->open(dbf_fd, error)) return nullptr;
    return source;
  }
  if (format == TableFormat::kJson || format == TableFormat::kNdjson) {
    // A file is read twice, for its keys and then its rows; standard input once.
    auto first = std::make_shared<std::unique_ptr<TableBytes>>(std::move(bytes));
    JsonSource::Opener opener = [first, shared_fd, deadline = options.deadline](
                                    std::string& e) -> std::unique_ptr<ByteInput> {
      if (*first) return std::move(*first);
      if (lseek(shared_fd->fd(), 0, SEEK_SET) != 0) {
        e = failure("cannot read");
        return nullptr;
      }
      auto again = std::make_unique<TableBytes>(shared_fd, deadline);
      if (!again->start(e)) return nullptr;
      return again;
    };
    auto source = std::make_unique<JsonSource>(opener, format == TableFormat::kNdjson, regular);
    if (!source->start(error)) return nullptr;
    return source;
  }
  char separator = options.separator != 0 ? options.separator : table_separator(format);
  auto source = std::make_unique<CsvSource>(std::move(bytes), separator);
  if (!source->start(error)) return nullptr;
  return source;
}

}  // namespace

std::unique_ptr<TableSource> open_table(const std::string& path, const SourceOptions& options,
                                        std::string& error, TableOrigin* origin) {
  std::unique_ptr<TableSource> source = open_any(path, options, error, origin);
  return source ? with_deadline(std::move(source), options.deadline) : nullptr;
}

}  // namespace data
