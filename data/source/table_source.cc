// The wrapper that stops a source's reading at its deadline.
#include "data/source/table_source.h"

namespace data {

namespace {

// A source whose reading stops at a deadline, checked at the first row and every few rows
// after it (so a table read in many small parts, each by a source of its own, is checked
// in each part).
class DeadlineSource : public TableSource {
 public:
  DeadlineSource(std::unique_ptr<TableSource> inner, Deadline deadline)
      : inner_(std::move(inner)), deadline_(deadline) {}
  const std::vector<std::string>& columns() const override { return inner_->columns(); }
  Status next(std::string& error) override {
    Status status = inner_->next(error);
    if (status == kRow && (rows_++ & 15) == 0 && deadline_.passed()) {
      error = deadline_.problem(inner_->where());
      return kError;
    }
    return status;
  }
  Value value(int column) override { return inner_->value(column); }
  void values(std::span<const int> columns, Value* cells) override {
    inner_->values(columns, cells);
  }
  std::string where() const override { return inner_->where(); }
  CsvReader* csv_reader() override { return inner_->csv_reader(); }
  std::string unreadable(int column) const override { return inner_->unreadable(column); }
  bool nested(int column) const override { return inner_->nested(column); }
  std::string late_column(const std::vector<std::string>& names) override {
    return inner_->late_column(names);
  }
  void rows_read_elsewhere(std::uint64_t rows) override { inner_->rows_read_elsewhere(rows); }
  Deadline deadline() const override { return deadline_; }
  bool ordered() const override { return inner_->ordered(); }

 private:
  std::unique_ptr<TableSource> inner_;
  Deadline deadline_;
  unsigned rows_ = 0;
};

}  // namespace

std::unique_ptr<TableSource> with_deadline(std::unique_ptr<TableSource> source, Deadline deadline) {
  if (!deadline.set()) return source;
  return std::make_unique<DeadlineSource>(std::move(source), deadline);
}

}  // namespace data
