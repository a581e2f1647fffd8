// The checks of a form file.
#include "grf/check.h"

#include <algorithm>
#include <cstring>

#include "form/form_fields.h"
#include "form/graph_type.h"

using form::convert_old_layout;
using form::derive_y_count;
using form::field_number;
using form::field_text;
using form::FieldKind;
using form::for_each_listed;
using form::form_bytes;
using form::FormField;
using form::get_y_count;
using form::GraphForm;
using form::init_new_form;
using form::is_graph_type;
using form::kFormSize;
using form::kOldFormSize;
using form::kSignature;

namespace grf {

namespace {

// The problem of one text or colour field, if it has one. The field's name is put
// together only then: a sound form costs no strings.
void check_field(std::vector<std::string>& problems, const GraphForm& record, const FormField& f) {
  if (f.kind == FieldKind::kTitle || f.kind == FieldKind::kExpr) {
    // The text ends at its terminator or at the field's end, so a length equal to the field's size
    // means that no terminator was found. In an 81-byte title, 80 characters are the most that
    // pass.
    if (field_text(record, f).size() == f.size) {
      problems.push_back(std::string(f.name) + " has no terminator within its " +
                         std::to_string(f.size) + " bytes");
    }
  } else if (f.kind == FieldKind::kColor) {
    int color = field_number(record, f);
    // The upper bound is enough, since a colour byte reads as 0..255: a stored 255 comes back as
    // 255, not as -1.
    if (color > 15) {
      problems.push_back(std::string(f.name) + " is " + std::to_string(color) + ", not 0..15");
    }
  }
}

}  // namespace

bool is_form_size(long long size) {
  return size == static_cast<long long>(kOldFormSize) || size >= static_cast<long long>(kFormSize);
}

std::string size_problem(long long size) {
  return "size is " + std::to_string(size) + " bytes, neither 705 nor at least 768";
}

// Both tests run whatever the first one finds, so a record can get two lines, the signature's
// first.
std::vector<std::string> header_problems(const GraphForm& record) {
  std::vector<std::string> problems;
  if (record.signature != kSignature) {
    problems.push_back("signature is " + std::to_string(record.signature) + ", not 19");
  }
  if (!is_graph_type(record.graph_type)) {
    problems.push_back("graph_type is " + std::to_string(record.graph_type) + ", not 1..6");
  }
  return problems;
}

// The order of the steps is the order of the report: header, titles, expressions, colours, then
// y_count. A bad header does not stop the later checks.
std::vector<std::string> record_problems(const GraphForm& record) {
  std::vector<std::string> problems = header_problems(record);
  for (FieldKind kind : {FieldKind::kTitle, FieldKind::kExpr, FieldKind::kColor}) {
    for_each_listed(kind, [&](const FormField& f) { check_field(problems, record, f); });
  }
  int stored = get_y_count(record);
  int derived = derive_y_count(record);
  if (stored != derived) {
    problems.push_back("y_count is " + std::to_string(stored) + ", the expressions give " +
                       std::to_string(derived));
  }
  return problems;
}

// The bytes are laid over a new form, so whatever a short file does not supply holds a set value
// instead of an indeterminate one.
std::vector<std::string> form_problems(const std::uint8_t* bytes, std::size_t count) {
  GraphForm record;
  init_new_form(record);
  // The cap keeps the copy inside the record and turns any longer file into a count of 768, which
  // is_form_size accepts.
  count = std::min(count, kFormSize);
  // With a count of 0 the pointer may be null, as an empty vector's data() can be, and memcpy must
  // not be given that even for no bytes.
  if (count > 0) std::memcpy(form_bytes(record), bytes, count);
  if (!is_form_size(static_cast<long long>(count))) {
    std::vector<std::string> problems{size_problem(static_cast<long long>(count))};
    // The signature and the type sit at the same place in both layouts.
    if (count >= 2) {
      std::vector<std::string> header = header_problems(record);
      problems.insert(problems.end(), header.begin(), header.end());
    }
    return problems;
  }
  // This has to come before record_problems, which reads each field at its place in the current
  // layout.
  if (count == kOldFormSize) convert_old_layout(record);
  return record_problems(record);
}

}  // namespace grf
