// JSON conversion of the record.
#include "grf/json_form.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "console/messages.h"
#include "grf/form_fields.h"
#include "grf/text_codec.h"

namespace {

// How a field whose number has a name is written: the graph type and the colours.
struct Coding {
  std::string_view number_key;
  int low;
  int high;
  std::string_view (*name_of)(int);
};
constexpr Coding kTypeCoding{"code", kBarGraph, kRegressLine, type_name_entry};
constexpr Coding kColorCoding{"number", 0, 15, color_name_entry};

Json coded(const Coding& coding, int number) {
  std::string_view name = coding.name_of(number);
  Json value = Json::object();
  value[std::string(coding.number_key)] = number;
  value["name"] = name.empty() ? Json(nullptr) : Json(std::string(name));
  return value;
}

template <std::size_t N>
Json text(const char (&field)[N]) {
  return latin1_to_utf8(field_text(field));
}

// What reading an object gathers besides the record.
struct Reading {
  std::vector<std::string> problems;
  bool type_given = false;
  std::optional<long long> y_count;

  void refuse(std::string_view field, const std::string& what) {
    problems.push_back(std::string(field) + ": " + what);
  }
};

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
                        ? value.dump() + " is not " + range_text(low, high)
                        : value.dump() + " is not an integer " + range_text(low, high));
  }
  return n;
}

// A number with a name: the number itself, or an object with the number, the name or
// both (which must agree).
std::optional<int> read_coded(const Json& value, const Coding& coding, const std::string& field,
                              Reading& r) {
  if (!value.is_object()) {
    if (!value.is_number()) {
      r.refuse(field, "must be a number or an object with \"" + std::string(coding.number_key) +
                          "\" and \"name\"");
      return std::nullopt;
    }
    std::optional<long long> n = read_integer(value, field, coding.low, coding.high, r);
    return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
  }
  std::optional<int> number;
  std::optional<int> named;
  bool sound = true;
  for (const auto& [key, part] : value.items()) {
    std::string part_name = field + "." + key;
    if (key == coding.number_key) {
      std::optional<long long> n = read_integer(part, part_name, coding.low, coding.high, r);
      if (n) number = static_cast<int>(*n);
      sound = sound && n.has_value();
    } else if (key == "name") {
      for (int k = coding.low; k <= coding.high && part.is_string(); ++k) {
        if (coding.name_of(k) == part.get<std::string>()) named = k;
      }
      // A null name is what an out-of-range colour dumps as; the number decides.
      if (!named && !part.is_null()) {
        r.refuse(part_name, part.dump() + " is not one of the names");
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

template <std::size_t N>
void read_text(const Json& value, const std::string& field, char (&dest)[N], Reading& r) {
  if (!value.is_string()) {
    r.refuse(field, "must be a string");
    return;
  }
  SingleByteText t = utf8_to_latin1(value.get<std::string>());
  if (!t.ok) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(t.refused));
    r.refuse(field, std::string(code) + " at character " + std::to_string(t.position) +
                        " is not a single-byte character (U+0000..U+00FF)");
  } else if (t.bytes.find('\0') != std::string::npos) {
    r.refuse(field, "contains U+0000, which would end the text");
  } else if (t.bytes.size() > N - 1) {
    r.refuse(field,
             std::to_string(t.bytes.size()) + " characters, at most " + std::to_string(N - 1));
  } else {
    set_field_text(dest, t.bytes);
  }
}

// Each element of an array of at most `most` elements; later ones keep a new form's value.
template <typename ReadElement>
void read_array(const Json& value, std::string_view field, std::size_t most, Reading& r,
                ReadElement read_element) {
  if (!value.is_array() || value.size() > most) {
    r.refuse(field, "must be an array of at most " + std::to_string(most) + " elements");
    return;
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    read_element(value[i], element_name(field, static_cast<int>(i)), i);
  }
}

void read_color(const Json& value, const std::string& field, std::uint8_t& dest, Reading& r) {
  if (std::optional<int> c = read_coded(value, kColorCoding, field, r)) {
    dest = static_cast<std::uint8_t>(*c);
  }
}

using FieldReader = void (*)(const Json& value, GraphForm& record, Reading& r);
struct Key {
  std::string_view name;
  FieldReader read;
};

constexpr std::string_view kDescriptive[] = {"file", "layout", "file_size"};

const Key kKeys[] = {
    {"signature",
     [](const Json& v, GraphForm&, Reading& r) {
       if (v != kSignature) r.refuse("signature", v.dump() + " is not 19");
     }},
    {"graph_type",
     [](const Json& v, GraphForm& record, Reading& r) {
       r.type_given = true;
       if (std::optional<int> t = read_coded(v, kTypeCoding, "graph_type", r)) {
         record.graph_type = static_cast<std::uint8_t>(*t);
       }
     }},
    {"explode_word",
     [](const Json& v, GraphForm& record, Reading& r) {
       if (std::optional<long long> w = read_integer(v, "explode_word", 0, 0xFFFF, r)) {
         set_explode_word(record, static_cast<int>(*w));
       }
     }},
    {"y_count",
     [](const Json& v, GraphForm&, Reading& r) {
       r.y_count = read_integer(v, "y_count", std::numeric_limits<std::int16_t>::min(),
                                std::numeric_limits<std::int16_t>::max(), r);
     }},
    {kSeriesField,
     [](const Json& v, GraphForm& record, Reading& r) {
       read_array(v, kSeriesField, kSeriesCount, r,
                  [&](const Json& e, const std::string& name, std::size_t i) {
                    read_color(e, name, record.series_colors[i], r);
                  });
     }},
    {kExprField,
     [](const Json& v, GraphForm& record, Reading& r) {
       read_array(v, kExprField, kExprCount, r,
                  [&](const Json& e, const std::string& name, std::size_t i) {
                    read_text(e, name, record.expr[i], r);
                  });
     }},
};

void read_key(const std::string& key, const Json& value, GraphForm& record, Reading& r) {
  for (std::string_view d : kDescriptive) {
    if (key == d) return;
  }
  for (const TitleField& title : kTitleFields) {
    if (key == title.name) return read_text(value, key, record.*title.text, r);
  }
  for (const ColorField& color : kColorFields) {
    if (key == color.name) return read_color(value, key, record.*color.color, r);
  }
  for (const Key& k : kKeys) {
    if (key == k.name) return k.read(value, record, r);
  }
  r.refuse(key, "not a field of a graph form");
}

}  // namespace

Json form_to_json(const GraphForm& record, std::string_view file, std::size_t layout,
                  long long file_size) {
  Json j = Json::object();
  j["file"] = std::string(file);
  j["layout"] = layout;
  j["file_size"] = file_size;
  j["signature"] = record.signature;
  j["graph_type"] = coded(kTypeCoding, record.graph_type);
  j["explode_word"] = get_explode_word(record);
  j["y_count"] = get_y_count(record);
  Json& series = j[std::string(kSeriesField)] = Json::array();
  for (std::uint8_t c : record.series_colors) series.push_back(coded(kColorCoding, c));
  for (const ColorField& color : kColorFields) {
    j[std::string(color.name)] = coded(kColorCoding, record.*color.color);
  }
  for (const TitleField& title : kTitleFields)
    j[std::string(title.name)] = text(record.*title.text);
  Json& exprs = j[std::string(kExprField)] = Json::array();
  for (const auto& slot : record.expr) exprs.push_back(text(slot));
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
  if (!r.type_given) record.graph_type = kBarGraph;
  int derived = derive_y_count(record);
  if (r.y_count && *r.y_count != derived) {
    r.refuse("y_count", std::to_string(*r.y_count) +
                            " does not match the expressions, which give " +
                            std::to_string(derived));
  }
  set_y_count(record, derived);
  return r.problems;
}
