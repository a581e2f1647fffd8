// A table source that shows, on a terminal, how far the reading of a long input has come.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "data/source/table_source.h"

namespace grf {

class ProgressSource : public data::TableSource {
 public:
  // Counts the rows read from inner; once show_from rows are read, writes
  // "\rNAME: N rows read" to fd every so many rows, and a line end at the end.
  ProgressSource(std::unique_ptr<data::TableSource> inner, std::string name, int fd,
                 std::uint64_t show_from);
  ~ProgressSource() override;

  const std::vector<std::string>& columns() const override { return inner_->columns(); }
  Status next(std::string& error) override;
  data::Value value(int column) override { return inner_->value(column); }
  void values(std::span<const int> columns, data::Value* cells) override {
    inner_->values(columns, cells);
  }
  std::string where() const override { return inner_->where(); }
  data::CsvReader* csv_reader() override { return inner_->csv_reader(); }
  void rows_read_elsewhere(std::uint64_t rows) override;
  data::Deadline deadline() const override { return inner_->deadline(); }
  bool ordered() const override { return inner_->ordered(); }
  std::string unreadable(int column) const override { return inner_->unreadable(column); }
  bool nested(int column) const override { return inner_->nested(column); }
  std::string late_column(const std::vector<std::string>& names) override {
    return inner_->late_column(names);
  }

 private:
  void show();

  std::unique_ptr<data::TableSource> inner_;
  std::string name_;
  int fd_;
  std::uint64_t show_from_;
  std::uint64_t rows_ = 0;
  bool shown_ = false;
  std::uint64_t shown_rows_ = 0;  // the count last shown
};

// The source as it is, or wrapped to show progress on standard error when that is a
// terminal and the input is long: a file over 50 MB (from its first row), or standard
// input ("-") past a million rows.
std::unique_ptr<data::TableSource> with_progress(std::unique_ptr<data::TableSource> source,
                                                 const std::string& path);

}  // namespace grf
