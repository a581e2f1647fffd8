// The columns of the groups, shared by the category order and the pie's slices.
#include "data/sql/sql_groups.h"

#include "data/sql/sql_value.h"

namespace data {

// Needs at least one name, and drops grf_ex only where it stands last. With inexact as false, the
// names xk and bad give: xk, bad + (CASE WHEN false THEN rows ELSE 0 END) AS bad.
std::string result_columns(std::vector<std::string> names, const std::string& inexact) {
  if (names.back() == "grf_ex") names.pop_back();
  std::string s;
  for (const std::string& name : names) {
    s += s.empty() ? "" : ", ";
    s += name == "bad" ? "bad + (CASE WHEN " + inexact + " THEN rows ELSE 0 END) AS bad" : name;
  }
  return s;
}

std::string x_label(const SqlDialect& dialect, unsigned x_kinds) {
  const SqlDialect& d = dialect;
  // A CASE without a WHEN is no valid SQL, so an X of no kind gets a typed NULL.
  if (x_kinds == 0) return d.cast("NULL", SqlType::kText);
  std::string s = "(CASE";
  if (x_kinds & kTextKind) s += " WHEN xk = 1 THEN xv";
  if (x_kinds & kNumberKind) {
    auto positional = [&](const std::string& t, const char* exponent, const char* zeros) {
      return d.regex_replace(
          t, d.escaped_text(std::string("^(-?)([0-9])\\\\.?([0-9]*)e-0") + exponent + "$"),
          d.escaped_text(std::string("\\\\1") + zeros + "\\\\2\\\\3"));
    };
    std::string number = d.cast("xv", SqlType::kDouble);
    // The inner call rewrites e-05 and the outer one e-06: 2.5e-05 becomes 0.0000, 2 and 5 in a
    // row, 0.000025. The test for 0 names -0 as 0 too.
    s += " WHEN xk = 2 THEN (CASE WHEN " + number + " = 0 THEN '0' ELSE " +
         positional(positional(d.cast(number, SqlType::kText), "5", "0.0000"), "6", "0.00000") +
         " END)";
  }
  if (x_kinds & kLogicalKind)
    s += " WHEN xk = 3 THEN (CASE WHEN xv = 't' THEN 'true' ELSE 'false' END)";
  return s + " END)";
}

std::string refused(const ExpressionSlot& slot, const std::string& why) {
  return slot.role + " expression \"" + slot.text + "\": " + why;
}

}  // namespace data
