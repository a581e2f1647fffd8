// Looking graph types up by name, and the checks that hold the table to the codes.
#include "form/graph_type.h"

#include "io/ascii_case.h"

using console::Msg;
using io::same_without_case;

namespace form {

namespace {

// Checks while compiling that row i of kGraphTypes holds code kFirstGraphType + i and the message
// i places after kFirstTypeName, the order on which graph_type's indexing by code rests, while the
// functions below search the same table or count a form's filled expressions.
constexpr bool rows_follow_the_codes() {
  int code = kFirstGraphType;
  for (const GraphTypeInfo& t : kGraphTypes) {
    if (t.code != code || static_cast<int>(t.name) !=
                              static_cast<int>(Msg::kFirstTypeName) + code - kFirstGraphType) {
      return false;
    }
    ++code;
  }
  return true;
}
static_assert(rows_follow_the_codes(), "one row per code, in order, named by its entry");
static_assert(kLastGraphType == kRegressLine);

}  // namespace

const GraphTypeInfo* graph_type_by_short_name(std::string_view word) {
  for (const GraphTypeInfo& t : kGraphTypes) {
    if (same_without_case(word, t.short_name) ||
        (!t.old_name.empty() && same_without_case(word, t.old_name))) {
      return &t;
    }
  }
  return nullptr;
}

int derive_y_count(const GraphForm& f) {
  if (graph_type(f.graph_type).pie) return 1;
  // expr[0] is not counted: with expr[1] and expr[2] filled and expr[3] empty the result is 2,
  // even if expr[4] is filled.
  int count = 0;
  while (count < kExprCount - 1 && !field_text(f.expr[count + 1]).empty()) ++count;
  return count;
}

bool is_valid_form(const GraphForm& f) {
  return f.signature == kSignature && is_graph_type(f.graph_type);
}

}  // namespace form
