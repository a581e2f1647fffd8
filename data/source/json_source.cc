// Splitting a JSON table into its objects, and each object's keys and values through
// nlohmann-json's SAX interface.
#include "data/source/json_source.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "io/ascii_case.h"

namespace data {

namespace {

constexpr std::size_t kJsonBlock = std::size_t{1} << 20;
constexpr std::size_t kMaxObject = std::size_t{64} << 20;
// Deeper nesting is refused: the compact text of a nested value is written recursively.
constexpr int kMaxDepth = 512;

// nlohmann-json's error for a number beyond the range of a double.
constexpr int kNumberOverflow = 406;

constexpr const char* kExpected = "the reader expects an array of objects, or one object per line";

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_number_byte(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The bytes that open or close a string, an array or an object.
constexpr std::array<bool, 256> kStructural = [] {
  std::array<bool, 256> table{};
  for (char c : std::string_view("\"{}[]")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

// Where the string that opens at b[open] closes (its quote), or end or more when it does
// not before end; escaped tells whether it holds a backslash.
std::size_t closing_quote(const char* b, std::size_t open, std::size_t end, bool& escaped) {
  std::size_t i = open + 1;
  for (; i < end && b[i] != '"'; ++i) {
    if (b[i] == '\\') {
      escaped = true;
      ++i;
    }
  }
  return i;
}

// Whether a number's text is beyond the range of a double (an underflow is not: it reads
// as 0, as JSON readers read it).
bool beyond_double(const char* p, const char* end) {
  double v = 0;
  const char* start = *p == '-' ? p + 1 : p;
  auto r = fast_float::from_chars(start, end, v);
  // Only a whole number token: a malformed one stays as it is, for the parser to refuse.
  if (r.ptr != end || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range)) return false;
  return std::isinf(v) || (r.ec == std::errc::result_out_of_range && std::fabs(v) > 1);
}

// What nlohmann-json says of a parse error, without its prefix and its place within the
// object.
std::string parse_message(const nlohmann::detail::exception& e) {
  std::string what = e.what();
  if (std::size_t id = what.find("] "); what.starts_with("[json.exception") && id != what.npos) {
    what.erase(0, id + 2);
  }
  if (std::size_t colon = what.find(": "); what.starts_with("parse error") && colon != what.npos) {
    what.erase(0, colon + 2);
  }
  return what;
}

}  // namespace

JsonObjects::JsonObjects(ByteInput& input, bool lines)
    : input_(input), lines_(lines), block_(kJsonBlock) {}

std::string JsonObjects::where() const {
  return (lines_ ? "line " : "object ") + std::to_string(number_);
}

bool JsonObjects::fill(std::string& error) {
  bool too_long;
  if (block_.refill(input_, kMaxObject, too_long, error)) return true;
  // The block is filled only for the object after the last one handed out.
  if (too_long) {
    error = (lines_ ? "line " : "object ") + std::to_string(number_ + 1) +
            ": an object longer than 64 MiB";
  }
  return false;
}

// Scans from from to end: strings are skipped, with rewrite each number beyond the range
// of a double is written as the mark, and with to_close the scan stops after the bracket
// that closes the one at from. Returns where it stopped, or npos when the bytes end first
// (with to_close).
std::size_t JsonObjects::scan(std::size_t from, std::size_t end, bool to_close, bool rewrite) {
  char* b = block_.bytes.get();
  int depth = 0;
  std::size_t i = from;
  while (i < end) {
    char c = b[i];
    if (!rewrite && !kStructural[static_cast<unsigned char>(c)]) {
      ++i;
    } else if (c == '"') {
      bool escaped = false;
      i = closing_quote(b, i, end, escaped);
      if (i >= end) break;
      ++i;
    } else if (c == '{' || c == '[') {
      ++depth;
      ++i;
    } else if (c == '}' || c == ']') {
      ++i;
      if (--depth <= 0 && to_close) return i;
    } else if (rewrite && (c == '-' || (c >= '0' && c <= '9'))) {
      std::size_t start = i;
      bool exponent = false;
      for (; i < end && is_number_byte(b[i]); ++i) exponent |= b[i] == 'e' || b[i] == 'E';
      if (i == end && to_close) break;  // the number may go on
      std::string_view token(b + start, i - start);
      if (token == kBeyondRangeMark) {
        marks_.push_back(false);  // one of the table's
      } else if ((exponent || token.size() > 300) && token.size() >= kBeyondRangeMark.size() &&
                 beyond_double(b + start, b + i)) {
        std::memset(b + start, ' ', token.size());
        std::memcpy(b + start, kBeyondRangeMark.data(), kBeyondRangeMark.size());
        marks_.push_back(true);
      }
    } else {
      ++i;
    }
  }
  return to_close ? std::string::npos : i;
}

bool JsonObjects::mark_beyond_range() {
  marks_.clear();
  scan(object_begin_, object_end_, false, true);
  return std::find(marks_.begin(), marks_.end(), true) != marks_.end();
}

JsonObjects::Status JsonObjects::next(std::string_view& object, std::string& error) {
  marks_.clear();
  for (;;) {
    // A byte-order mark at the start, then blanks between values.
    if (number_ == 0 && state_ == kOpen && !bom_checked_) {
      if (block_.end - block_.begin < 3 && !block_.at_end) {
        if (!fill(error)) return kError;
        continue;
      }
      bom_checked_ = true;
      if (std::string_view(block_.bytes.get() + block_.begin, block_.end - block_.begin)
              .starts_with("\xef\xbb\xbf")) {
        block_.begin += 3;
      }
    }
    std::size_t i = block_.begin;
    while (i < block_.end &&
           (lines_ ? block_.bytes[i] == ' ' || block_.bytes[i] == '\t' || block_.bytes[i] == '\r'
                   : is_blank(block_.bytes[i]))) {
      ++i;
    }
    if (lines_ && i < block_.end && block_.bytes[i] == '\n') {
      ++number_;
      block_.begin = i + 1;
      continue;
    }
    block_.begin = i;
    if (i == block_.end) {
      if (!block_.at_end) {
        if (!fill(error)) return kError;
        continue;
      }
      if (lines_ || state_ == kClosed) return kEnd;
      error = "the array ends too early; " + std::string(kExpected);
      return kError;
    }
    char c = block_.bytes[i];
    if (state_ == kClosed) {
      error = "more after the array's end; " + std::string(kExpected);
      return kError;
    }
    if (!lines_ && state_ == kOpen) {
      if (c != '[') {
        error = std::string("not a JSON array; ") + kExpected;
        return kError;
      }
      state_ = kFirst;
      block_.begin = i + 1;
      continue;
    }
    if (!lines_ && (state_ == kFirst || state_ == kAfter) && c == ']') {
      state_ = kClosed;
      block_.begin = i + 1;
      continue;
    }
    if (!lines_ && state_ == kAfter) {
      if (c != ',') {
        error = "after " + where() + ": neither a comma nor the array's end; " + kExpected;
        return kError;
      }
      state_ = kElement;
      block_.begin = i + 1;
      continue;
    }
    // An object starts here.
    std::size_t stop;
    if (lines_) {
      const char* nl =
          static_cast<const char*>(std::memchr(block_.bytes.get() + i, '\n', block_.end - i));
      if (nl == nullptr && !block_.at_end) {
        if (!fill(error)) return kError;
        continue;
      }
      stop = nl ? static_cast<std::size_t>(nl - block_.bytes.get()) : block_.end;
      ++number_;
      block_.begin = nl ? stop + 1 : stop;
    } else {
      stop = c == '{' ? scan(i, block_.end, true, false) : i + 1;
      if (stop == std::string::npos) {
        if (block_.at_end) {
          ++number_;
          error = where() + ": the object ends too early; " + kExpected;
          return kError;
        }
        if (!fill(error)) return kError;
        continue;
      }
      ++number_;
      state_ = kAfter;
      block_.begin = stop;
    }
    if (c != '{') {
      error = where() + ": not an object; " + kExpected;
      return kError;
    }
    object_begin_ = i;
    object_end_ = stop;
    object = std::string_view(block_.bytes.get() + i, stop - i);
    return kObject;
  }
}

// The keys and values of one object, or only its keys.
struct JsonSource::Handler {
  Handler(JsonSource& s, bool only_keys, const std::vector<bool>& beyond)
      : source(s), keys_only(only_keys), marks(beyond) {}

  JsonSource& source;
  bool keys_only;
  const std::vector<bool>& marks;
  std::size_t mark = 0;
  int depth = 0;
  static constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);
  std::size_t column = kNoColumn;  // the column of the key at depth 1 whose value comes next
  std::size_t next_column = 0;
  std::string error;
  bool overflow = false;  // the parse met a number beyond the range of a double
  // A nested value being built, and where its keys go.
  nlohmann::ordered_json nested;
  std::vector<nlohmann::ordered_json*> stack;
  std::vector<std::string> nested_keys;

  void put(Value v, const std::string* text = nullptr, bool is_nested = false) {
    if (column == kNoColumn) return;
    std::size_t c = column;
    source.nested_[c] = is_nested;
    if (text != nullptr) {
      source.texts_[c] = *text;
      v = Value::of_text(source.texts_[c]);
    }
    source.values_[c] = v;
  }

  // The JSON of a nested scalar is made only inside a nested value.
  template <class Raw>
  bool scalar(Value v, Raw raw) {
    if (keys_only) return true;
    if (!stack.empty()) return add_nested(nlohmann::ordered_json(raw));
    put(v);
    return true;
  }

  bool add_nested(nlohmann::ordered_json j) {
    nlohmann::ordered_json* top = stack.back();
    if (top->is_object()) {
      (*top)[nested_keys.back()] = std::move(j);
    } else {
      top->push_back(std::move(j));
    }
    return true;
  }

  bool open(nlohmann::ordered_json empty) {
    if (++depth > kMaxDepth) {
      error = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
      return false;
    }
    if (depth == 1 || keys_only) return true;
    if (stack.empty()) {
      nested = std::move(empty);
      stack.push_back(&nested);
    } else {
      nlohmann::ordered_json* top = stack.back();
      if (top->is_object()) {
        stack.push_back(&((*top)[nested_keys.back()] = std::move(empty)));
      } else {
        top->push_back(std::move(empty));
        stack.push_back(&top->back());
      }
    }
    nested_keys.emplace_back();
    return true;
  }

  bool close() {
    if (--depth == 0 || keys_only) return true;
    stack.pop_back();
    nested_keys.pop_back();
    if (stack.empty()) {
      std::string text =
          nested.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
      put(Value{}, &text, true);
    }
    return true;
  }

  bool null() { return scalar(Value::missing(Missing::kNull), nullptr); }
  bool boolean(bool b) { return scalar(Value::of_logical(b), b); }
  bool number_integer(std::int64_t n) { return scalar(Value::of_number(double(n)), n); }
  bool number_unsigned(std::uint64_t n) { return scalar(Value::of_number(double(n)), n); }
  bool number_float(double n, const std::string& text) {
    if (text == kBeyondRangeMark && mark < marks.size() && marks[mark++]) {
      return scalar(Value::missing(Missing::kBeyondRange), nullptr);
    }
    return scalar(Value::of_number(n), n);
  }
  bool string(std::string& s) {
    if (keys_only) return true;
    if (!stack.empty()) return add_nested(s);
    put(Value{}, &s);
    return true;
  }
  bool binary(std::vector<std::uint8_t>&) { return true; }
  bool start_object(std::size_t) { return open(nlohmann::ordered_json::object()); }
  bool end_object() { return close(); }
  bool start_array(std::size_t) {
    if (depth == 0) return true;  // refused before the parse
    return open(nlohmann::ordered_json::array());
  }
  bool end_array() { return close(); }
  bool key(std::string& k) {
    if (depth > 1) {
      if (!keys_only) nested_keys.back() = k;
      return true;
    }
    if (keys_only) {
      if (source.index_.emplace(k, int(source.columns_.size())).second) {
        source.columns_.push_back(k);
      }
      return true;
    }
    // Objects mostly hold their keys in the same order: the column after the last one is
    // tried first.
    column = next_column;
    if (column >= source.columns_.size() || source.columns_[column] != k) {
      auto found = source.index_.find(k);
      if (found == source.index_.end()) {
        column = kNoColumn;
        return true;
      }
      column = static_cast<std::size_t>(found->second);
    }
    next_column = column + 1;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    overflow = e.id == kNumberOverflow;
    error = parse_message(e);
    return false;
  }
};

void JsonSource::add_keys(std::string_view object) {
  // The strings at depth 1 that a colon follows; the rows' parse checks the rest. Objects
  // mostly hold the same keys in the same order: the column after the last key's is tried
  // first.
  const char* b = object.data();
  int depth = 0;
  next_key_ = 0;
  for (std::size_t i = 0; i < object.size(); ++i) {
    char c = b[i];
    if (!kStructural[static_cast<unsigned char>(c)]) continue;
    if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      --depth;
    } else if (c == '"') {
      std::size_t start = i;
      bool escaped = false;
      i = closing_quote(b, start, object.size(), escaped);
      if (i >= object.size() || depth != 1) continue;
      std::size_t after = i + 1;
      while (after < object.size() && is_blank(b[after])) ++after;
      if (after == object.size() || b[after] != ':') continue;
      std::string_view raw = object.substr(start + 1, i - start - 1);
      if (!escaped && next_key_ < columns_.size() && columns_[next_key_] == raw) {
        ++next_key_;
        continue;
      }
      std::string key(raw);
      if (escaped) {
        nlohmann::ordered_json decoded =
            nlohmann::ordered_json::parse(object.substr(start, i - start + 1), nullptr, false);
        if (!decoded.is_string()) continue;
        key = decoded.get<std::string>();
      }
      auto [at, added] = index_.emplace(std::move(key), static_cast<int>(columns_.size()));
      if (added) columns_.push_back(at->first);
      next_key_ = static_cast<std::size_t>(at->second) + 1;
    }
  }
}

JsonSource::JsonSource(Opener opener, bool lines, bool scan_keys)
    : opener_(std::move(opener)), lines_(lines), scan_keys_(scan_keys) {}

JsonSource::~JsonSource() = default;

bool JsonSource::sax_parse(JsonSource& into, std::string_view object, bool keys_only,
                           std::string& message) {
  for (bool marked = false;; marked = true) {
    if (!keys_only) {
      for (Value& v : into.values_) v = Value::missing(Missing::kNull);
      into.nested_.assign(into.values_.size(), false);
    }
    Handler h(into, keys_only, objects_->beyond_range());
    if (nlohmann::ordered_json::sax_parse(object.begin(), object.end(), &h) && h.error.empty()) {
      return true;
    }
    if (!marked && h.overflow && objects_->mark_beyond_range()) continue;
    message = h.error.empty() ? "not valid JSON" : h.error;
    return false;
  }
}

bool JsonSource::parse(std::string_view object, bool keys_only, std::string& error) {
  std::string message;
  if (sax_parse(*this, object, keys_only, message)) return true;
  error = objects_->where() + ": " + message + (lines_ ? "; " + std::string(kExpected) : "");
  return false;
}

bool JsonSource::start(std::string& error) {
  input_ = opener_(error);
  if (!input_) return false;
  objects_ = std::make_unique<JsonObjects>(*input_, lines_);
  std::string_view object;
  // The first object is parsed whole, so that a table that is no array of objects is told
  // by its first bytes; the later ones' keys are gathered, their values parsed as rows.
  for (long n = 0;; ++n) {
    JsonObjects::Status s = objects_->next(object, error);
    if (s == JsonObjects::kError) return false;
    if (s == JsonObjects::kEnd) break;
    if (n > 0) {
      add_keys(object);
      continue;
    }
    if (!parse(object, true, error)) return false;
    if (!scan_keys_) {
      first_pending_ = true;
      break;
    }
  }
  values_.assign(columns_.size(), Value::missing(Missing::kNull));
  texts_.resize(columns_.size());
  if (first_pending_) return parse(object, false, error);
  if (scan_keys_) {
    objects_.reset();
    input_ = opener_(error);
    if (!input_) return false;
    objects_ = std::make_unique<JsonObjects>(*input_, lines_);
  }
  return true;
}

TableSource::Status JsonSource::next(std::string& error) {
  if (first_pending_) {
    first_pending_ = false;
    return kRow;
  }
  std::string_view object;
  switch (objects_->next(object, error)) {
    case JsonObjects::kObject:
      return parse(object, false, error) ? kRow : kError;
    case JsonObjects::kEnd:
      return kEnd;
    case JsonObjects::kError:
      break;
  }
  return kError;
}

std::string JsonSource::late_column(const std::vector<std::string>& names) {
  if (scan_keys_ || !objects_) return {};
  // The keys of each later object, read only for the names.
  std::string error;
  std::string_view object;
  while (objects_->next(object, error) == JsonObjects::kObject) {
    JsonSource keys([](std::string&) -> std::unique_ptr<ByteInput> { return nullptr; }, lines_,
                    true);
    if (!sax_parse(keys, object, true, error)) return {};
    for (const std::string& k : keys.columns_) {
      for (const std::string& name : names) {
        if (io::same_without_case(k, name)) {
          return objects_->where() + " has the key \"" + k +
                 "\", which the first object lacks: on standard input the columns are the "
                 "first object's keys; name the file to have all its keys read";
        }
      }
    }
  }
  return {};
}

}  // namespace data
