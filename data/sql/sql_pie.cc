// A pie's slices, in SQL.
#include "data/sql/sql_pie.h"

#include "data/sql/sql_value.h"

namespace data {

namespace {

// The magnitude beyond which a sum scaled by 2^-64 is no finite double unscaled.
std::string largest_scaled(const SqlValues& values) {
  // Scaling by a power of two only moves the exponent, so the limit is as exact as the largest
  // double it is made from.
  return "(" + values.dialect().cast("'1.7976931348623157e308'", SqlType::kDouble) + " * " +
         values.power_of_two(-64) + ")";
}

// The slice's aggregates of term j over its groups, as columns of grf_slices.
std::string slice_terms(const SqlValues& values, const SqlGraphQuery& q, std::size_t j,
                        const std::string& label) {
  const SqlDialect& d = values.dialect();
  auto slice = [&](const std::string& aggregate) {
    // Several groups can share a label, such as the number 1 and the text 1, so each slice's
    // aggregate is a window over its groups, and every group row carries the same result.
    return "(" + aggregate + " OVER (PARTITION BY " + label + "))";
  };
  const std::string unscale = " * " + values.power_of_two(-64);
  std::string t = std::to_string(j);
  std::string sql =
      ",\n  " + d.cast(slice("sum(grf_n" + t + ")"), SqlType::kDouble) + " AS grf_sn" + t;
  switch (sql_term(q.terms[j])) {
    case SqlTerm::kSum:
    case SqlTerm::kAverage:
      // grf_s is already scaled by 2^-64, while grf_w and grf_t are not and are brought to that
      // scale here: a grf_w of 2^64 adds 1. Each part may be NULL, which without coalesce would
      // make the whole sum NULL.
      return sql + ", " +
             slice("sum(coalesce(" + d.cast("grf_w" + t, SqlType::kDouble) + unscale +
                   ", 0) + coalesce(grf_s" + t + ", 0) + coalesce(grf_t" + t + unscale + ", 0))") +
             " AS grf_ss" + t;
    case SqlTerm::kMinimum:
      return sql + ", " + slice("min(grf_e" + t + ")") + " AS grf_se" + t;
    case SqlTerm::kMaximum:
      return sql + ", " + slice("max(grf_e" + t + ")") + " AS grf_se" + t;
    case SqlTerm::kMiddle:  // refused by pie_slices
    case SqlTerm::kCount:
    case SqlTerm::kNone:
      break;
  }
  return sql;
}

// The value of a slice's aggregate, term j, over grf_slices' columns.
Sql slice_aggregate(const SqlValues& values, const SqlGraphQuery& q, std::size_t j) {
  std::string t = std::to_string(j), n = "a.grf_sn" + t, sum = "a.grf_ss" + t;
  Sql none = values.missing_value(Missing::kNoValue);
  SqlTerm term = sql_term(q.terms[j]);
  switch (term) {
    case SqlTerm::kMiddle:  // refused by pie_slices
    case SqlTerm::kCount:
    case SqlTerm::kNone:
      // A count over no rows is 0, a value like any other, so it needs no missing arm.
      return values.number_value(n);
    case SqlTerm::kMinimum:
    case SqlTerm::kMaximum:
      return cases({{n + " = 0", none}}, values.number_value("a.grf_se" + t));
    case SqlTerm::kSum:
    case SqlTerm::kAverage:
      break;
  }
  std::string v = term == SqlTerm::kAverage ? sum + " / " + n : sum;
  // The test for 0 comes first and so guards the division of an average. The limit is tested on
  // the sum, before scaling back could overflow, so an average whose sum is out of range is out of
  // range too. A scaled sum of 3 over 2 values gives 1.5 * 2^64.
  return cases({{n + " = 0", none},
                {"abs(" + sum + ") > " + largest_scaled(values),
                 values.missing_value(Missing::kOutOfRange)}},
               values.number_value("(" + v + ") * " + values.power_of_two(64)));
}

}  // namespace

// The text closes the open grf_groups and chains grf_slices (aggregates), grf_sizes (size and
// explode), grf_ranks and grf_others, each reading the one before. On false, sql may be half
// written and must not be used.
bool pie_slices(const SqlDialect& dialect, const std::vector<std::string>& names,
                const SqlGraphQuery& q, unsigned x_kinds, bool numbered, const PieExpressions& pie,
                std::string& sql, std::string& refusal) {
  const SqlDialect& d = dialect;
  // Other's MEDIAN is the middle of all the values of its slices, which no slice's middle
  // values give.
  for (std::size_t j = 0; j < q.terms.size(); ++j) {
    if (sql_term(q.terms[j]) != SqlTerm::kMiddle) continue;
    const bool in_explode = pie.explode != nullptr && j >= pie.explode_from;
    // Terms from explode_from on belong to the explode expression, those before it to the size.
    // Without a slot to name, the refusal is the bare reason.
    const ExpressionSlot* slot = in_explode || !pie.size_slot ? pie.explode_slot : pie.size_slot;
    const std::string why = "a pie's MEDIAN, whose Other is the middle of all its slices' values";
    refusal = slot ? refused(*slot, why) : why;
    return false;
  }
  SqlValues values(d, {}, {});
  const std::string pos = numbered ? "grf_pos" : d.in_byte_order("grf_label");
  const std::string label = x_label(d, x_kinds);
  auto slice = [&](const std::string& aggregate) {
    return "(" + aggregate + " OVER (PARTITION BY " + label + "))";
  };
  sql = "), grf_slices AS (\nSELECT grp.*, " + label + " AS grf_label";
  // The slice's first row, not the group's, so that all groups of a slice tie in the ranking
  // below.
  if (numbered) sql += ", " + slice("min(first)") + " AS grf_pos";
  if (q.explode_by_rows)
    sql += ", coalesce(" + slice(d.any_row("grf_ex")) + ", false) AS grf_slice_ex";
  for (std::size_t j = 0; j < q.terms.size(); ++j) sql += slice_terms(values, q, j, label);
  // An expression's value over the slice's aggregates, its terms from first on.
  std::string inexact = "false";
  auto value = [&](const Expression& e, std::size_t first, std::string& out) {
    std::vector<Sql> aggregates;
    for (std::size_t k = 0; k < e.aggregate_count(); ++k) {
      aggregates.push_back(slice_aggregate(values, q, first + k));
    }
    // The translator keeps a pointer to this local vector, so it is reset before either return.
    values.aggregates = &aggregates;
    Sql v;
    bool done = values.node(e, e.root(), v);
    values.aggregates = nullptr;
    if (!done) refusal = values.refusal;
    if (!done) return false;
    v = values.number_of(v);
    // Collects the conditions of size and explode together, since either one can make a group's
    // place uncertain.
    inexact = either(inexact, v.inexact);
    out = number_or_null(v);
    return true;
  };
  // Without a size expression, term 0 must be a sum, as only sums and averages have a grf_ss
  // column. A slice with no values or a sum out of range has a NULL size.
  std::string size = "(CASE WHEN a.grf_sn0 > 0 AND abs(a.grf_ss0) <= " + largest_scaled(values) +
                     " THEN a.grf_ss0 END)";
  if (pie.size != nullptr && !value(*pie.size, 0, size)) {
    refusal = refused(*pie.size_slot, refusal);
    return false;
  }
  std::string explode = q.explode_by_rows ? "a.grf_slice_ex" : "false";
  if (pie.explode != nullptr) {
    if (!value(*pie.explode, pie.explode_from, explode)) {
      refusal = refused(*pie.explode_slot, refusal);
      return false;
    }
    // A missing explode value leaves the slice in place.
    explode = "coalesce(" + explode + " <> 0, false)";
  }
  sql += "\nFROM grf_groups AS grp\n), grf_sizes AS (\nSELECT a.*, " + size + " AS grf_size,\n  " +
         explode + " AS grf_explode,\n  " + inexact + " AS grf_inexact\nFROM grf_slices AS a";
  for (const std::string& l : values.laterals) sql += "\n" + l;
  const std::string most = std::to_string(kMaxPieSlices);
  // dense_rank gives all groups of a slice one rank, and pos separates slices of equal size. If
  // kMaxPieSlices were 10, then of 12 slices ranks 10 to 12 would go to Other, while exactly 10
  // would all stay. Other is exploded when any slice in it is.
  sql +=
      "\n), grf_ranks AS (\nSELECT z.*, (CASE WHEN grf_kept THEN dense_rank() OVER (PARTITION BY "
      "grf_kept ORDER BY grf_size DESC, " +
      pos +
      ") END) AS grf_rank\nFROM (SELECT *, coalesce(xk <> 0 AND grf_size > 0, false) AS grf_kept "
      "FROM grf_sizes) AS z\n), grf_others AS (\nSELECT r.*, coalesce(grf_kept AND grf_rank >= " +
      most + " AND max(grf_rank) OVER (PARTITION BY grf_kept) > " + most +
      ", false) AS grf_other\nFROM grf_ranks AS r\n)\nSELECT " +
      result_columns(names, "grf_inexact") +
      ",\n  grf_label AS slice, grf_other AS other,\n  (CASE WHEN grf_other THEN coalesce(" +
      d.filtered(d.any_row("grf_explode"), "grf_other") +
      " OVER (), false) ELSE grf_explode END) AS exploded\nFROM grf_others\nORDER BY xk = 0, " +
      pos;
  return true;
}

}  // namespace data
