// A JSON table as a table source: an array of objects, or one object per line (NDJSON),
// read one object at a time through nlohmann-json's SAX interface, so that nothing holds
// more than the current object. Each key is a column; a number is a number (one beyond
// the range of a double has no value), a string a text of its UTF-8 bytes, true and false
// logicals, null or an absent key NULL, and a nested array or object the text of its
// compact JSON.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/source/byte_input.h"
#include "data/source/table_source.h"

namespace data {

// The objects of a JSON table, one at a time: the bytes of each, and on request the same
// bytes with any number beyond the range of a double written as kBeyondRangeMark (see
// mark_beyond_range()).
class JsonObjects {
 public:
  enum Status { kObject, kEnd, kError };

  // Reads input, which must outlive this: the elements of one array when lines is false,
  // else one object per line (blank lines skipped).
  JsonObjects(ByteInput& input, bool lines);

  // The next object's bytes, valid until the next call: kObject, kEnd, or kError with the
  // reason in error ("object 3: ..." or "line 3: ...").
  Status next(std::string_view& object, std::string& error);
  // Where the object is, for messages: "object 3" or "line 3".
  std::string where() const;
  // Writes each number of the current object beyond the range of a double as the mark, in
  // place (a parser cannot read on past one); whether it wrote any. The scan is left until
  // a parse fails on such a number, so that other objects cost nothing for it.
  bool mark_beyond_range();
  // For each number in the current object written as the mark, in order: whether it was
  // one beyond the range of a double (rather than the mark itself). Empty until
  // mark_beyond_range().
  const std::vector<bool>& beyond_range() const { return marks_; }

 private:
  bool fill(std::string& error);
  std::size_t scan(std::size_t from, std::size_t end, bool to_close, bool rewrite);

  ByteInput& input_;
  bool lines_;
  ReadBlock block_;
  enum State { kOpen, kFirst, kAfter, kElement, kClosed } state_ = kOpen;
  long number_ = 0;  // the objects read so far, or the lines
  bool bom_checked_ = false;
  std::size_t object_begin_ = 0, object_end_ = 0;  // the current object, in the block
  std::vector<bool> marks_;
};

// What stands for a number beyond the range of a double in an object's bytes.
inline constexpr std::string_view kBeyondRangeMark = "-0E-0";

class JsonSource : public TableSource {
 public:
  // Opens the input from its start; null with the reason in error.
  using Opener = std::function<std::unique_ptr<ByteInput>(std::string& error)>;

  // With scan_keys, the input is read once for its keys (in the order they first appear)
  // and opened again for its rows; without, the first object's keys are the columns.
  JsonSource(Opener opener, bool lines, bool scan_keys);
  ~JsonSource() override;

  // Reads the keys; false with the reason in error.
  bool start(std::string& error);

  const std::vector<std::string>& columns() const override { return columns_; }
  Status next(std::string& error) override;
  Value value(int column) override { return values_[static_cast<std::size_t>(column)]; }
  bool nested(int column) const override { return nested_[static_cast<std::size_t>(column)]; }
  std::string where() const override { return objects_->where(); }
  std::string late_column(const std::vector<std::string>& names) override;

  struct Handler;

 private:
  bool parse(std::string_view object, bool keys_only, std::string& error);
  // Parses the object through a handler that fills into (its keys, or its row); when the
  // parse meets a number beyond the range of a double, once more after the object's numbers
  // are marked. False with nlohmann-json's reason, or the handler's, in message.
  bool sax_parse(JsonSource& into, std::string_view object, bool keys_only, std::string& message);
  // Adds the object's keys not yet seen to the columns.
  void add_keys(std::string_view object);

  Opener opener_;
  bool lines_;
  bool scan_keys_;
  std::unique_ptr<ByteInput> input_;
  std::unique_ptr<JsonObjects> objects_;
  std::vector<std::string> columns_;
  std::unordered_map<std::string, int> index_;
  std::size_t next_key_ = 0;  // the column that add_keys expects the next key to be
  std::vector<Value> values_;
  std::vector<std::string> texts_;
  std::vector<bool> nested_;
  // The first object read ahead for its keys, to be handed out as the first row.
  bool first_pending_ = false;
};

}  // namespace data
