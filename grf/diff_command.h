// `grf diff`: the fields in which two forms differ, and how set and diff show a value.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "form/form_fields.h"
#include "form/graph_form.h"
#include "grf/output.h"

namespace grf {

// A field's value as set and diff print it: a text in double quotes, escaped as show
// escapes it; the type and the colours by name (a number without a name as it is); the
// other numbers in decimal.
std::string shown_value(const form::GraphForm& record, const form::FormField& f);

struct FieldDifference {
  std::string key;  // "layout", a field's name, or "NAME bytes FROM..TO" for raw bytes
  std::string a;
  std::string b;
};

// Where two records differ, in record order: "layout" first when the layouts differ, then
// every field but the reserved ones, by their shown values. With bytes also the raw bytes
// that no shown value covers: those after both texts' terminators, and the reserved
// fields; each as the span from the first to the last differing byte (offsets within the
// field), in hex.
std::vector<FieldDifference> form_differences(const form::GraphForm& a, std::size_t layout_a,
                                              const form::GraphForm& b, std::size_t layout_b,
                                              bool bytes);

// Prints "KEY: VALUE-IN-A | VALUE-IN-B" for each difference. Returns 0 when the forms are
// the same, 1 when they differ, 2 when either cannot be read.
int run_diff(const std::string& a, const std::string& b, bool bytes, Streams io);

}  // namespace grf
