// Choosing the reader for a data file.
#include "data/table_source.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "data/csv_source.h"
#include "data/sqlite_source.h"
#include "data/table_format.h"

namespace data {

namespace {

// Reads errno, so it must run before any other call that could change it, such as the close on the
// error path.
std::string failure(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// A source whose reading stops at a deadline, checked every few rows.
class DeadlineSource : public TableSource {
 public:
  DeadlineSource(std::unique_ptr<TableSource> inner, Deadline deadline)
      : inner_(std::move(inner)), deadline_(deadline) {}
  const std::vector<std::string>& columns() const override { return inner_->columns(); }
  Status next(std::string& error) override {
    // Counting comes before the test, so the clock is consulted on calls 16, 32, 48 and so on; a
    // table that ends within 15 calls is never stopped here. Wrapping of the unsigned count keeps
    // the rhythm, as its range is a multiple of 16.
    if ((++rows_ & 15) == 0 && deadline_.passed()) {
      error = deadline_.problem(inner_->where());
      return kError;
    }
    return inner_->next(error);
  }
  Value value(int column) override { return inner_->value(column); }
  std::string where() const override { return inner_->where(); }

 private:
  std::unique_ptr<TableSource> inner_;
  Deadline deadline_;
  unsigned rows_ = 0;
};

std::unique_ptr<TableSource> limited(std::unique_ptr<TableSource> source, Deadline deadline) {
  // Without a deadline the source goes back unwrapped, so its rows bear no extra call.
  if (!deadline.set()) return source;
  return std::make_unique<DeadlineSource>(std::move(source), deadline);
}

}  // namespace

std::unique_ptr<TableSource> open_table(const std::string& path, const SourceOptions& options,
                                        std::string& error) {
  int fd = STDIN_FILENO;
  char head[kTableHeadSize];
  ssize_t head_size = 0;
  if (path != "-") {
    fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      error = failure("cannot open");
      return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      error = S_ISDIR(st.st_mode) ? "is a directory" : failure("cannot open");
      close(fd);
      return nullptr;
    }
    // pread leaves the file offset at 0, so the CSV reader still gets these bytes. A pipe cannot
    // be read this way and keeps an empty head.
    if (S_ISREG(st.st_mode)) head_size = pread(fd, head, sizeof head, 0);
  }
  // A failed read (-1) counts as no bytes, which leaves the choice to the name.
  TableFormat format =
      table_format(path, std::string_view(head, head_size > 0 ? std::size_t(head_size) : 0));
  if (format == TableFormat::kSqlite) {
    // SqliteSource opens the path itself, so this descriptor has done its work.
    close(fd);
    auto source = std::make_unique<SqliteSource>();
    if (!source->open(path, options, error)) return nullptr;
    return limited(std::move(source), options.deadline);
  }
  if (!options.table.empty() || !options.query.empty()) {
    error = "not an SQLite database, so --table and --query do not apply";
    if (fd != STDIN_FILENO) close(fd);
    return nullptr;
  }
  // An explicit separator beats the format's: ';' splits x.tsv at semicolons, while 0 gives a tab.
  char separator = options.separator != 0 ? options.separator : table_separator(format);
  auto source = std::make_unique<CsvSource>(std::make_unique<FdInput>(fd), separator,
                                            fd == STDIN_FILENO ? -1 : fd);
  if (!source->start(error)) return nullptr;
  return limited(std::move(source), options.deadline);
}

}  // namespace data
