// A DBF table (the fixed-record tables that shapefiles carry their attributes in) as a
// table source, read through shapelib over a descriptor. C fields are texts without their
// trailing blanks, N and F fields numbers, D fields dates written YYYY-MM-DD, L fields
// logicals; a blank N, F, D or L field (or N and F overflow stars, or L's '?') is NULL.
// Deleted records are skipped; memo fields are not read.
#pragma once

#include <string>
#include <vector>

#include "data/source/table_source.h"

namespace data {

class DbfSource : public TableSource {
 public:
  DbfSource() = default;
  ~DbfSource() override;
  DbfSource(const DbfSource&) = delete;
  DbfSource& operator=(const DbfSource&) = delete;

  // Reads the header of the table in fd, a regular file read from its start, which the
  // source closes with itself. A damaged header (one that is not a DBF header, or whose
  // length is less than its field descriptors and their terminator take), or a record
  // count beyond the file's size, is an error: false with the reason in error, which
  // gives the count as the header's unsigned number.
  bool open(int fd, std::string& error);

  const std::vector<std::string>& columns() const override { return columns_; }
  Status next(std::string& error) override;
  Value value(int column) override;
  std::string where() const override { return "record " + std::to_string(record_ + 1); }
  std::string unreadable(int column) const override;

 private:
  struct Field {
    char type;
    int offset, size;
  };

  void* dbf_ = nullptr;  // shapelib's DBFHandle
  int fd_ = -1;
  std::vector<std::string> columns_;
  std::vector<Field> fields_;
  std::vector<std::string> dates_;  // each D field's text in the current record
  int records_ = 0;
  int record_ = -1;
  const char* tuple_ = nullptr;
};

}  // namespace data
