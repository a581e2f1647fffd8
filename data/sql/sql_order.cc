// The category order, in SQL.
#include "data/sql/sql_order.h"

#include "data/sql/sql_groups.h"
#include "data/sql/sql_value.h"

namespace data {

namespace {

// A date's instant, as seconds, of a text that is YYYY-MM-DD and a time H:MM or
// HH:MM[:SS[.fraction]] after a space or T (nanoseconds kept): the laterals that read it,
// and the instant over them.
std::string date_instant(const SqlDialect& d, std::vector<std::string>& laterals) {
  const std::string blanks = "[ \\\\t]*";
  // A text that does not match leaves m NULL, and so every part read from it; grf_d below reads
  // grf_d0, so this lateral must come first.
  laterals.push_back(d.lateral(
      "SELECT " +
          d.regex_groups(
              "grp.xv",
              d.escaped_text("^" + blanks + "([0-9]{4})-([0-9]{2})-([0-9]{2})(?:[ T]" + blanks +
                             "([0-9]{1,2}):([0-9]{2})(?::([0-9]{2})(?:\\\\.(["
                             "0-9]+))?)?)?" +
                             blanks + "$")) +
          " AS m",
      false, "grf_d0"));
  auto part = [&](int i) { return d.cast(d.group("m", i), SqlType::kInteger); };
  // A time or a part of it that is absent counts as 0, while y, mo and d stay NULL without a
  // match. The fraction is cut to 9 digits and read as a numeric: .5 gives 0.5.
  laterals.push_back(
      d.lateral("SELECT " + part(1) + " AS y, " + part(2) + " AS mo, " + part(3) +
                    " AS d, coalesce(" + part(4) + ", 0) AS h, coalesce(" + part(5) +
                    ", 0) AS mi, coalesce(" + part(6) + ", 0) AS s, coalesce(" +
                    d.cast("('0.' || left(" + d.group("m", 7) + ", 9))", SqlType::kNumeric) +
                    ", 0) AS f FROM (SELECT grf_d0.m) AS p",
                false, "grf_d"));
  // The CASE tests year and month before the month's end is worked out, so that make_date is not
  // given a month such as 13. 2023-02-29 fails because its month ends on 28; a NULL year falls to
  // false.
  const std::string valid =
      "(CASE WHEN grf_d.y >= 1 AND grf_d.mo BETWEEN 1 AND 12 THEN grf_d.d BETWEEN 1 AND " +
      d.date_part(SqlDatePart::kDay, d.month_end(d.make_date("grf_d.y", "grf_d.mo", "1"))) +
      " AND grf_d.h <= 23 AND grf_d.mi <= 59 AND grf_d.s <= 59 ELSE false END)";
  // Any text that is not valid gives NULL. 1970-01-02 01:30 gives 1 * 86400 + 1 * 3600 + 30 * 60 =
  // 91800.
  return "(CASE WHEN " + valid + " THEN " +
         d.cast(d.days_since_epoch(d.make_date("grf_d.y", "grf_d.mo", "grf_d.d")),
                SqlType::kNumeric) +
         " * 86400 + grf_d.h * 3600 + grf_d.mi * 60 + grf_d.s + grf_d.f END)";
}

// Whether a text that is no number may be a date in a form other than YYYY-MM-DD: what
// read_date takes starts as YYYY-MM, YYYY/MM, a month's name and a day, or a day and a
// month's name.
std::string maybe_a_date(const SqlDialect& d, const std::string& number) {
  const std::string blanks = "[ \\\\t]*";
  const std::string month = "(jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)";
  // Only the start is matched, so this takes YYYY-MM-DD as well as 2024/03/05 or 5 March. A text
  // that passes here but has no instant from date_instant is what makes its group inexact.
  return "(grp.xk = 1 AND " + number + " IS NULL AND " +
         d.matches("grp.xv",
                   d.escaped_text("^" + blanks + "([0-9]{4}[-/][0-9]{2}|" + month +
                                  "[a-z]*[ \\\\t]+[0-9]|[0-9]{1,2}[ \\\\t]+" + month + ")"),
                   SqlMatch::kMatchesIgnoringCase) +
         ")";
}

}  // namespace

// Returns text that begins by closing the grf_groups subquery the caller has left open. grf_keys
// works out each group's label, number and date, grf_kinds decides over all groups which of them
// orders the graph, and the last SELECT sorts.
std::string ordered_categories(const SqlDialect& dialect, const std::vector<std::string>& names,
                               unsigned x_kinds, bool numbered) {
  const SqlDialect& d = dialect;
  SqlValues values(d, {}, {});
  std::string number = "(CASE WHEN xk = 2 THEN " + d.cast("xv", SqlType::kDouble) + " END)";
  std::string inexact = "false";
  std::string date = d.cast("NULL", SqlType::kNumeric), maybe_date = "false";
  if (x_kinds & kTextKind) {
    Sql x = values.no_value();
    // A logical is passed as missing, so it has no number here and one logical category is enough
    // to keep the order from being numeric.
    x.kind = "(CASE WHEN grp.xk = 3 THEN 0 ELSE grp.xk END)";
    x.number = "(CASE WHEN grp.xk = 2 THEN " + d.cast("grp.xv", SqlType::kDouble) + " END)";
    x.text = "grp.xv";
    x.kinds = kMissingKind | kTextKind | kNumberKind;
    Sql n = values.number_of(x);
    number = number_or_null(n);
    inexact = n.inexact;
    date = date_instant(d, values.laterals);
    maybe_date = maybe_a_date(d, number);
  } else if (x_kinds == kNumberKind) {
    // With numbers alone the grouped query gives xv as the number itself, not its text, so it
    // needs no cast.
    number = "(CASE WHEN xk = 2 THEN xv END)";
  }
  std::string sql = "), grf_keys AS (\nSELECT grp.*, " + x_label(d, x_kinds) +
                    " AS grf_label,\n  " + number + " AS grf_number,\n  " + date +
                    " AS grf_date,\n  " + maybe_date + " AS grf_maybe_date,\n  " + inexact +
                    " AS grf_inexact\nFROM grf_groups AS grp";
  // The laterals keep the order in which they were added, since later ones read the columns of
  // earlier ones.
  for (const std::string& l : values.laterals) sql += "\n" + l;
  auto over_categories = [&](const std::string& aggregate) {
    return d.filtered(aggregate, "xk <> 0") + " OVER ()";
  };
  // Groups without an x (xk = 0) have no say in the kind of order and sort last. If there are no
  // others, the aggregates are NULL and the defaults apply. A sort key that does not apply is NULL
  // in every row and leaves the order to the next: 9, 10 and abc are not all numbers, so they sort
  // by first row or label.
  sql += "\n), grf_kinds AS (\nSELECT k.*,\n  coalesce(" +
         over_categories(d.all_rows("grf_number IS NOT NULL")) +
         ", true) AS grf_numbers,\n  coalesce(" + over_categories(d.all_rows("grf_maybe_date")) +
         ", false) AS grf_dates,\n  " + over_categories("count(*)") +
         " AS grf_categories\nFROM grf_keys AS k\n)\nSELECT " +
         result_columns(names,
                        "grf_inexact OR (xk <> 0 AND grf_dates AND grf_date IS NULL AND "
                        "grf_categories > 1)") +
         "\nFROM grf_kinds\nORDER BY xk = 0, (CASE WHEN grf_numbers THEN grf_number END), (CASE "
         "WHEN grf_dates THEN grf_date END), " +
         (numbered ? "first" : d.in_byte_order("grf_label"));
  return sql;
}

}  // namespace data
