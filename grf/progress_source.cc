// Counting rows as they pass, and the progress line.
#include "grf/progress_source.h"

#include <sys/stat.h>
#include <unistd.h>

#include "chart/axis.h"
#include "grf/display_text.h"
#include "io/fd_io.h"

using data::TableSource;
using io::write_all;

namespace grf {

namespace {

constexpr std::uint64_t kEvery = 1 << 18;
constexpr off_t kLongFile = 50 * 1000 * 1000;
constexpr std::uint64_t kLongStream = 1000 * 1000;

}  // namespace

ProgressSource::ProgressSource(std::unique_ptr<TableSource> inner, std::string name, int fd,
                               std::uint64_t show_from)
    : inner_(std::move(inner)), name_(display_name(name)), fd_(fd), show_from_(show_from) {}

ProgressSource::~ProgressSource() {
  // Rows read in chunks end with no call of next() that would show the last count.
  if (shown_ && shown_rows_ != rows_) show();
  if (shown_) write_all(fd_, "\n", 1);
}

TableSource::Status ProgressSource::next(std::string& error) {
  Status status = inner_->next(error);
  if (status == kRow && ++rows_ % kEvery == 0 && rows_ >= show_from_) show();
  if (status != kRow && shown_) show();
  return status;
}

void ProgressSource::rows_read_elsewhere(std::uint64_t rows) {
  // Shown as next() shows them, each time the count passes a multiple of kEvery.
  if (rows / kEvery != rows_ / kEvery && rows >= show_from_) {
    rows_ = rows;
    show();
  }
  rows_ = rows;
}

void ProgressSource::show() {
  std::string line = "\r" + name_ + ": " + chart::format_number(double(rows_), 0) + " rows read";
  write_all(fd_, line.data(), line.size());
  shown_ = true;
  shown_rows_ = rows_;
}

std::unique_ptr<TableSource> with_progress(std::unique_ptr<TableSource> source,
                                           const std::string& path) {
  if (!source || !isatty(STDERR_FILENO)) return source;
  std::uint64_t show_from;
  struct stat st;
  if (path == "-") {
    show_from = kLongStream;
  } else if (stat(path.c_str(), &st) == 0 && st.st_size > kLongFile) {
    show_from = 0;
  } else {
    return source;
  }
  return std::make_unique<ProgressSource>(std::move(source), path, STDERR_FILENO, show_from);
}

}  // namespace grf
