// JSON conversion of the record.
#include "grf/json_form.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "console/messages.h"
#include "form/form_edit.h"
#include "form/form_fields.h"
#include "grf/display_text.h"
#include "grf/field_edit.h"
#include "grf/text_codec.h"

using form::field_number;
using form::field_text;
using form::FieldKind;
using form::FormField;
using form::get_y_count;
using form::GraphForm;
using form::init_new_form;
using form::kFormFields;
using form::kSignature;
using form::make_ready_to_save;
using form::set_field_number;
using form::set_field_text;

namespace grf {

namespace {

Json coded(const Coding& coding, int number) {
  std::string_view name = coding.name_of(number);
  Json value = Json::object();
  value[std::string(coding.number_key)] = number;
  value["name"] = name.empty() ? Json(nullptr) : Json(std::string(name));
  return value;
}

// What reading an object gathers besides the record.
struct Reading {
  std::vector<std::string> problems;
  std::optional<long long> y_count;

  void refuse(std::string_view field, const std::string& what) {
    problems.push_back(std::string(field) + ": " + what);
  }
};

// A short, printable echo of a value given: a scalar as JSON (cut short, ASCII only), an
// array or an object only by its kind, so no value is ever walked.
std::string echo(const Json& value) {
  if (value.is_array()) return "[...]";
  if (value.is_object()) return "{...}";
  return echo_prefix(value.dump(-1, ' ', true, Json::error_handler_t::replace));
}

std::string range_text(long long low, long long high) {
  return std::to_string(low) + ".." + std::to_string(high);
}

// The integer a JSON value holds, when it is one from low to high.
std::optional<long long> integer_in(const Json& value, long long low, long long high) {
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    if (n <= static_cast<std::uint64_t>(high) && static_cast<long long>(n) >= low) {
      return static_cast<long long>(n);
    }
  } else if (value.is_number_integer()) {
    auto n = value.get<std::int64_t>();
    if (n >= low && n <= high) return n;
  }
  return std::nullopt;
}

std::optional<long long> read_integer(const Json& value, const std::string& field, long long low,
                                      long long high, Reading& r) {
  std::optional<long long> n = integer_in(value, low, high);
  if (!n) {
    r.refuse(field, value.is_number_integer()
                        ? echo(value) + " is not " + range_text(low, high)
                        : echo(value) + " is not an integer " + range_text(low, high));
  }
  return n;
}

// A number with a name: the number itself, or an object with the number, the name or
// both (which must agree).
std::optional<int> read_coded(const Json& value, const Coding& coding, const std::string& field,
                              Reading& r) {
  if (value.is_string()) {
    std::string problem;
    std::optional<int> n = parse_coded_word(coding, value.get_ref<const std::string&>(), problem);
    if (!n) r.refuse(field, problem);
    return n;
  }
  if (!value.is_object()) {
    if (!value.is_number()) {
      r.refuse(field, "must be a number, a name or an object with \"" +
                          std::string(coding.number_key) + "\" and \"name\"");
      return std::nullopt;
    }
    std::optional<long long> n = read_integer(value, field, coding.low, coding.high, r);
    return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
  }
  std::optional<int> number;
  std::optional<int> named;
  bool sound = true;
  for (const auto& [key, part] : value.items()) {
    std::string part_name = field + "." + echo_prefix(key);
    if (key == coding.number_key) {
      std::optional<long long> n = read_integer(part, part_name, coding.low, coding.high, r);
      if (n) number = static_cast<int>(*n);
      sound = sound && n.has_value();
    } else if (key == "name") {
      if (part.is_string()) named = find_coded_name(coding, part.get_ref<const std::string&>());
      // A null name is what an out-of-range colour dumps as; the number decides.
      if (!named && !part.is_null()) {
        r.refuse(part_name, echo(part) + " " + not_a_name(coding));
        sound = false;
      }
    } else {
      r.refuse(part_name, "not a part of this field");
      sound = false;
    }
  }
  if (!sound) return std::nullopt;
  if (number && named && *number != *named) {
    r.refuse(field, std::string(coding.number_key) + " " + std::to_string(*number) +
                        " and name \"" + std::string(coding.name_of(*named)) + "\" disagree");
    return std::nullopt;
  }
  if (!number && !named) {
    r.refuse(field, "needs \"" + std::string(coding.number_key) + "\" or \"name\"");
    return std::nullopt;
  }
  return number ? number : named;
}

void read_text(const Json& value, const std::string& field, const FormField& f, GraphForm& record,
               Reading& r) {
  if (!value.is_string()) {
    r.refuse(field, "must be a string");
    return;
  }
  std::string bytes;
  std::string problem = single_byte_text(value.get_ref<const std::string&>(), f, bytes);
  if (problem.empty()) {
    set_field_text(record, f, bytes);
  } else {
    r.refuse(field, problem);
  }
}

// One field's value.
void read_field(const Json& v, const std::string& name, const FormField& f, GraphForm& record,
                Reading& r) {
  switch (f.kind) {
    case FieldKind::kSignature:
      if (v != kSignature) r.refuse(name, echo(v) + " is not 19");
      return;
    case FieldKind::kType:
      if (std::optional<int> t = read_coded(v, kTypeCoding, name, r)) {
        set_field_number(record, f, *t);
      }
      return;
    case FieldKind::kWord:
      if (std::optional<long long> w = read_integer(v, name, 0, 0xFFFF, r)) {
        set_field_number(record, f, static_cast<int>(*w));
      }
      return;
    case FieldKind::kSignedWord:
      // y_count is derived from the expressions; a value given must agree with it.
      r.y_count = read_integer(v, name, std::numeric_limits<std::int16_t>::min(),
                               std::numeric_limits<std::int16_t>::max(), r);
      return;
    case FieldKind::kColor:
      if (std::optional<int> c = read_coded(v, kColorCoding, name, r)) {
        set_field_number(record, f, *c);
      }
      return;
    case FieldKind::kTitle:
    case FieldKind::kExpr:
      return read_text(v, name, f, record, r);
    case FieldKind::kReserved:
      return;
  }
}

// The keys that describe the file the object was dumped from, not the record.
constexpr std::string_view kDescriptive[] = {"file", "layout", "file_size"};

void read_key(const std::string& key, const Json& value, GraphForm& record, Reading& r) {
  for (std::string_view d : kDescriptive) {
    if (key == d) return;
  }
  // The fields under the key: one, or the elements of an array in order.
  std::vector<const FormField*> fields;
  for (const FormField& f : kFormFields) {
    if (f.key == key && f.kind != FieldKind::kReserved) fields.push_back(&f);
  }
  if (fields.empty()) return r.refuse(echo_prefix(key), "not a field of a graph form");
  if (fields.front()->index < 0) return read_field(value, key, *fields.front(), record, r);
  if (!value.is_array() || value.size() > fields.size()) {
    return r.refuse(key,
                    "must be an array of at most " + std::to_string(fields.size()) + " elements");
  }
  // Elements left out keep a new form's value.
  for (std::size_t i = 0; i < value.size(); ++i) {
    read_field(value[i], std::string(fields[i]->name), *fields[i], record, r);
  }
}

}  // namespace

Json form_to_json(const GraphForm& record, std::string_view file, std::size_t layout,
                  long long file_size) {
  Json j = Json::object();
  j["file"] = std::string(file);
  j["layout"] = layout;
  j["file_size"] = file_size;
  for (const FormField& f : kFormFields) {
    Json value;
    switch (f.kind) {
      case FieldKind::kReserved:
        continue;
      case FieldKind::kType:
        value = coded(kTypeCoding, field_number(record, f));
        break;
      case FieldKind::kColor:
        value = coded(kColorCoding, field_number(record, f));
        break;
      case FieldKind::kTitle:
      case FieldKind::kExpr:
        value = latin1_to_utf8(field_text(record, f));
        break;
      default:
        value = field_number(record, f);
        break;
    }
    std::string key(f.key);
    if (f.index < 0) {
      j[key] = std::move(value);
    } else {
      if (f.index == 0) j[key] = Json::array();
      j[key].push_back(std::move(value));
    }
  }
  return j;
}

std::vector<std::string> form_from_json(const Json& object, GraphForm& record) {
  init_new_form(record);
  Reading r;
  if (!object.is_object()) {
    r.refuse("form", "must be a JSON object");
    return r.problems;
  }
  for (const auto& [key, value] : object.items()) read_key(key, value, record, r);
  // Left without a type it is a Bar Graph, as the editor makes a new form given none.
  make_ready_to_save(record);
  int derived = get_y_count(record);
  if (r.y_count && *r.y_count != derived) {
    r.refuse("y_count", std::to_string(*r.y_count) +
                            " does not match the expressions, which give " +
                            std::to_string(derived));
  }
  return r.problems;
}

namespace {

// Thrown from the parser's callback to stop at the first level too deep.
struct TooDeep {};

// The library's message without its "[json.exception.parse_error.N] " tag, cut short:
// a syntax error quotes the input it last read.
std::string library_message(const Json::exception& e) {
  std::string_view what = e.what();
  std::size_t tag_end = what.find("] ");
  if (tag_end != std::string_view::npos) what.remove_prefix(tag_end + 2);
  return echo_prefix(what, 200);
}

}  // namespace

std::vector<std::string> form_from_json_text(std::string_view text, GraphForm& record) {
  init_new_form(record);
  // The top-level key whose value is being read, to name it in a message.
  std::string field = "form";
  auto watch = [&field](int depth, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::key && depth == 1) {
      field = echo_prefix(parsed.get_ref<const std::string&>());
    } else if ((event == Json::parse_event_t::object_start ||
                event == Json::parse_event_t::array_start) &&
               depth >= kMaxJsonDepth) {
      throw TooDeep{};
    }
    return true;
  };
  Json j;
  try {
    j = Json::parse(text, watch);
  } catch (const TooDeep&) {
    return {field + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
  } catch (const Json::parse_error& e) {
    return {"not valid JSON: " + library_message(e)};
  } catch (const Json::exception& e) {
    // A number too large for a double, and whatever else the library refuses.
    return {field + ": " + library_message(e)};
  }
  try {
    return form_from_json(j, record);
  } catch (const Json::exception& e) {
    return {"form: " + library_message(e)};
  }
}

}  // namespace grf
