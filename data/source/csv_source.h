// A CSV table as a table source: each field a number when it converts, else a text.
#pragma once

#include <memory>

#include "data/source/byte_input.h"
#include "data/source/csv_reader.h"
#include "data/source/table_source.h"

namespace data {

class CsvSource : public TableSource {
 public:
  // Reads from input, which must outlive the source; owned_fd (when not -1) is closed
  // with the source.
  CsvSource(std::unique_ptr<ByteInput> input, char separator, int owned_fd = -1,
            std::size_t block_size = CsvReader::kBlockSize);
  ~CsvSource() override;

  // Reads the header row; false with the reason in error.
  bool start(std::string& error) { return reader_.read_header(error); }
  // Or takes the header read elsewhere: input holds rows only, from the given line on.
  void start_rows(const std::vector<std::string>& header, long line) {
    reader_.start_rows(header, line);
  }

  const std::vector<std::string>& columns() const override { return reader_.header(); }
  Status next(std::string& error) override;
  Value value(int column) override {
    return field_value(reader_.fields()[static_cast<std::size_t>(column)]);
  }
  void values(std::span<const int> columns, Value* cells) override {
    std::span<const std::string_view> fields = reader_.fields();
    for (int c : columns) set_field_value(fields[static_cast<std::size_t>(c)], cells[c]);
  }
  std::string where() const override { return "line " + std::to_string(reader_.line()); }
  CsvReader* csv_reader() override { return &reader_; }

 private:
  std::unique_ptr<ByteInput> input_;
  CsvReader reader_;
  int owned_fd_;
};

}  // namespace data
