// The translation of a graph into one PostgreSQL query, apart from a server: what it
// refuses and why, how it names tables and columns, the types it reads, the exact range
// limits it writes, and how the result's columns are laid out. What the query computes is
// checked against a real server by grf's push-down tests.
#include "data/sql/sql_graph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace data {
namespace {

// Makes the smallest request a test needs. The names given to the expressions here matter, because
// the refusals expected below start with them, as in "y1 expression" or "slices expression".
GraphRequest request(GraphKind kind, const std::string& x, std::vector<std::string> ys,
                     const std::string& explode = "") {
  GraphRequest r;
  r.kind = kind;
  // Any kind other than a pie or a scatter graph gets the type name "bar", so a test for another
  // kind has to extend this line.
  r.type_name = kind == GraphKind::kPie ? "pie" : kind == GraphKind::kScatter ? "scatter" : "bar";
  r.x = {kind == GraphKind::kPie ? "slices" : "x", x};
  // Series are named from 1 while the index runs from 0: ys {"F + 1", "F"} become y1 and y2.
  for (std::size_t i = 0; i < ys.size(); ++i) r.y.push_back({"y" + std::to_string(i + 1), ys[i]});
  r.explode = {"explode", explode};
  return r;
}

// Each case is a request with one thing that cannot be translated, and the refusal is compared as
// a whole string. The wording is therefore fixed by this test: changing a message in the
// translation means changing it here too.
TEST(SqlTranslate, RefusesByNameWhatItCannotSay) {
  const std::vector<std::string> columns = {"A", "B", "T"};
  struct Case {
    GraphRequest request;
    std::vector<std::string> columns;
    // Decides whether grf_row is a forbidden column name: the query numbers its rows under that
    // name only when the rows come in an order, so the case with such a column sets this to true.
    bool numbered;
    std::string refusal;
  };
  // Refusals about an expression quote its text after its name. A compile problem also gives a
  // position counted from 1: "A +" has three characters, so an expression that ends too early is
  // reported at 4, just past its end.
  const Case cases[] = {
      {request(GraphKind::kScatter, "A", {"B"}), columns, false,
       "a scatter graph shows every point, which only its rows give"},
      {request(GraphKind::kBar, "", {"B"}), columns, false,
       "without an x expression every row is its own category"},
      {request(GraphKind::kPie, "", {"B"}), columns, false,
       "without a slices expression every row is its own slice"},
      {request(GraphKind::kBar, "A", {"STR(B, 2)"}), columns, false,
       "y1 expression \"STR(B, 2)\": STR with a number of decimals (the server does not write "
       "a double's exact decimals)"},
      {request(GraphKind::kBar, "DATE(T, 'MDY')", {"B"}), columns, false,
       "x expression \"DATE(T, 'MDY')\": DATE with an order"},
      {request(GraphKind::kPie, "A", {"B"}, "DATE(1, 2, B) = ''"), columns, false,
       "explode expression \"DATE(1, 2, B) = ''\": DATE of a year, month and day"},
      {request(GraphKind::kBar, "A", {"B"}), {"A", "B", "A"}, false, "two columns are named A"},
      {request(GraphKind::kBar, "A", {"B"}),
       {"A", "B", "grf_row"},
       true,
       "a column is named grf_row, the name the query numbers its rows by"},
      {request(GraphKind::kBar, "A +", {"B"}), columns, false,
       "x expression \"A +\", at 4: the expression ends too early"},
      // A pie's size and explode are also said over the slice's aggregates.
      {request(GraphKind::kPie, "A", {"LEN(STR(SUM(B), 2))"}), columns, false,
       "y1 expression \"LEN(STR(SUM(B), 2))\": STR with a number of decimals (the server does "
       "not write a double's exact decimals)"},
      {request(GraphKind::kPie, "A", {"B"}, "STR(MAX(B), 1) = '1.0'"), columns, false,
       "explode expression \"STR(MAX(B), 1) = '1.0'\": STR with a number of decimals (the "
       "server does not write a double's exact decimals)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    // Fresh for each case, so that a refusal left by the case before cannot make this one pass.
    SqlGraphQuery q;
    std::string refusal;
    // The empty type list leaves every column of any type, so none of these refusals depends on
    // knowing a column's type.
    EXPECT_FALSE(translate_graph(c.request, c.columns, {}, "t", c.numbered, q, refusal));
    EXPECT_EQ(refusal, c.refusal);
  }
}

// Translates two requests over the same columns: a numbered pie whose size is made of two
// aggregates, then an unnumbered bar graph over a column with a quote in its name.
TEST(SqlTranslate, LaysOutEachSeriesTermsAndNamesColumnsAsTheServerDoes) {
  SqlGraphQuery q;
  std::string refusal;
  ASSERT_TRUE(translate_graph(request(GraphKind::kPie, "Region", {"SUM(A) / COUNT(*)"}, "A > 1"),
                              {"Region", "A", "B\"x"}, {}, sql_from("", "SELECT 1"), true, q,
                              refusal))
      << refusal;
  // One term for each aggregate, in the order the expression has them: SUM(A) / COUNT(*) gives the
  // sum, then the count of all rows. The division itself is no term.
  EXPECT_EQ(q.terms, (std::vector<ExpressionOp>{ExpressionOp::kSum, ExpressionOp::kCountAll}));
  // Counts y expressions, not terms: the one size expression has two terms and is still one
  // series.
  EXPECT_EQ(q.series, 1u);
  // "A > 1" reads a column outside any aggregate, so it is decided from the rows and not from the
  // slice's aggregates.
  EXPECT_TRUE(q.explode_by_rows);
  EXPECT_FALSE(q.explode_by_terms);
  // Of no known type, a plain name is written as the server folds it unquoted.
  EXPECT_NE(q.sql.find("s.\"region\""), std::string::npos);
  // Numbered was true, so each row of the subquery gets a number that can keep the query's order.
  EXPECT_NE(q.sql.find("row_number() OVER () AS grf_row"), std::string::npos);
  // The backquotes let the expression name a column that contains a double quote. Reusing q also
  // checks that a translation replaces the earlier SQL: if it were appended to, the grf_row of the
  // first query would still be found below.
  ASSERT_TRUE(translate_graph(request(GraphKind::kBar, "Region", {"`B\"x`"}),
                              {"Region", "A", "B\"x"}, {}, "t", false, q, refusal));
  // Inside a quoted SQL name a double quote is written twice, so B"x becomes "B""x". It is no
  // plain name, so its capital B is kept, unlike Region above.
  EXPECT_NE(q.sql.find("s.\"B\"\"x\""), std::string::npos);
  EXPECT_EQ(q.sql.find("grf_row"), std::string::npos);
}

// Covers bar and pie graphs, each with and without numbered rows, since these two choices decide
// the last ORDER BY. The pies also differ in their explode: one reads the rows, the other an
// aggregate.
TEST(SqlTranslate, PutsTheGroupsInTheGraphsOrderAndDecidesAPiesSlices) {
  const std::vector<std::string> columns = {"G", "N"};
  struct Case {
    GraphRequest request;
    bool numbered;
    bool slices;
    std::string ends;  // how the query ends: its order
  };
  // In PostgreSQL false sorts before true, so "xk = 0" puts the groups with xk 0 last. A CASE
  // without ELSE is null when its condition is false; groups that are null there tie, and the next
  // key orders them. Numbered rows end on "first" instead of the label, and a numbered pie ends on
  // grf_pos. COLLATE "C" compares labels by their bytes, whatever the database's own collation.
  const Case cases[] = {
      {request(GraphKind::kBar, "G", {"N"}), false, false,
       "ORDER BY xk = 0, (CASE WHEN grf_numbers THEN grf_number END), (CASE WHEN grf_dates THEN "
       "grf_date END), grf_label COLLATE \"C\""},
      {request(GraphKind::kBar, "G", {"N"}), true, false, "grf_date END), first"},
      {request(GraphKind::kPie, "G", {"N"}, "N > 1"), false, true,
       "FROM grf_others\nORDER BY xk = 0, grf_label COLLATE \"C\""},
      {request(GraphKind::kPie, "G", {"SUM(N)"}, "MAX(N) > 1"), true, true,
       "FROM grf_others\nORDER BY xk = 0, grf_pos"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ends);
    SqlGraphQuery q;
    std::string refusal;
    ASSERT_TRUE(translate_graph(c.request, columns, {}, "t", c.numbered, q, refusal)) << refusal;
    // rfind with position 0 can match only at the start, so this says that the query begins with
    // this text. The column names and their order are part of what is checked.
    EXPECT_EQ(q.sql.rfind("WITH grf_groups (xk, xv, xw, rows, first, bad, m1, f1", 0), 0u);
    EXPECT_TRUE(q.sql.ends_with(c.ends)) << q.sql.substr(q.sql.size() - 200);
    // The checks from here on work both ways: a pie has to contain the text and a bar graph must
    // not. With the limit of 10, ten slices have a highest rank of 10, which is not above 10, so
    // all stay. With eleven, ranks 10 and 11 go to Other, which leaves nine slices and Other, ten
    // in all.
    EXPECT_EQ(q.slices, c.slices);
    // Of more than kMaxPieSlices slices, those ranked kMaxPieSlices and after go to Other.
    EXPECT_EQ(q.sql.find("grf_rank >= 10 AND max(grf_rank) OVER (PARTITION BY grf_kept) > 10") !=
                  std::string::npos,
              c.slices);
    EXPECT_EQ(q.sql.find("grf_label AS slice, grf_other AS other") != std::string::npos, c.slices);
  }
}

// A numeric column can hold values outside a double's range, so the query has to compare with the
// exact points where rounding gives infinity or zero. A shortened limit would put values close to
// it on the wrong side.
TEST(SqlTranslate, WritesTheExactLimitsOfADouble) {
  SqlGraphQuery q;
  std::string refusal;
  // B has to be kNumeric here, as it is the column whose values are compared with the limits. The
  // upper limit lies halfway between the greatest double, 2^1024 - 2^971, and 2^1024; a tie rounds
  // to the even side, which is out of range, hence ">=" and not ">".
  ASSERT_TRUE(translate_graph(request(GraphKind::kBar, "A", {"B"}), {"A", "B"},
                              {SqlColumnType::kText, SqlColumnType::kNumeric}, "t", false, q,
                              refusal));
  // 2^1024 - 2^970, the least magnitude that rounds to no finite double, and 2^-1075, the
  // greatest that rounds to 0.
  EXPECT_NE(
      q.sql.find(">= "
                 "179769313486231580793728971405303415079934132710037826936173778980444968292764750"
                 "946649017977587207096330286416692887910946555547851940402630657488671505820681908"
                 "902000708383676273854845817711531764475730270069855571366959622842914819860834936"
                 "475292719074168444365510704342711559699508093042880177904174497792::numeric"),
      std::string::npos);
  // The least positive double is 2^-1074, and half of it is a tie that rounds to the even
  // neighbour, 0, hence "<=". Written exactly, 2^-1075 needs 1075 digits after the point, so none
  // of them can be dropped.
  EXPECT_NE(
      q.sql.find(
          "<= "
          "0."
          "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
          "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
          "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
          "0000000000000000000000000000000000000000000000000000000000024703282292062327208828439643"
          "4110686182529901307162382212792841250337753635104375932649918180817996189898282347722858"
          "8654633283551779698981993873980053909390631503565951557022639229085839244910518443593180"
          "2849936536152500319370457678249219365623669863658480757001585769269903706311928279558551"
          "3329278343384093519780155312465972635795746227664652728272200563740064854999770965994704"
          "5402082816622623785739345073633900796776193057750674017632467360096895134053553745851666"
          "1134223766678604162159680461914467291840300530057530849048765391711386591646239524912623"
          "6538818796362393732804238910186723484976682350898633885879256283027559956575244555072551"
          "8931369083625477918694866799496832404970582102851318545139621383772282614543769341253209"
          "8591327667236328125::numeric"),
      std::string::npos);
}

// Checks how much work the query does for each row: a column whose type is known should be read
// directly, while other values go through lateral subqueries, which are counted.
TEST(SqlTranslate, ReadsANumberColumnAsItIsAndGroupsByAColumnAlone) {
  const std::vector<std::string> columns = {"G", "F", "I", "N", "T"};
  const std::vector<SqlColumnType> types = {SqlColumnType::kText, SqlColumnType::kDouble,
                                            SqlColumnType::kInteger, SqlColumnType::kBigInt,
                                            SqlColumnType::kText};
  struct Case {
    std::vector<std::string> ys;
    std::vector<SqlColumnType> types;
    // Texts that must occur in the query. The number after v counts the values a row supplies, not
    // the series: SUM(F) + SUM(I) is one series but reads v0 and v1. Beside "F + 1", which takes
    // v0, a plain F is v1.
    std::vector<std::string> as_is;  // the row's columns that are columns as they are
    // An exact count, so a change in how the translation splits its steps changes these numbers
    // even if the results stay the same.
    std::size_t computed;            // the values computed for the row (subqueries)
  };
  const Case cases[] = {
      {{"F", "SUM(I)", "MAX(N)"},
       types,
       {"s.\"F\" AS v0", "s.\"I\"::int8 AS v1", "s.\"N\" AS v2"},
       0},
      // Of no known type, a column is told apart as the query runs.
      {{"F"}, {}, {}, 15},
      // A column inside an expression, or of texts, is computed; beside it, as it is.
      {{"F + 1", "F"}, types, {"s.\"F\" AS v1"}, 8},
      {{"T"}, types, {}, 6},
      // The rows of two counted at once are counted by the first reason in each row.
      {{"SUM(F) + SUM(I)"}, types, {"s.\"F\" AS v0", "s.\"I\"::int8 AS v1"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ys[0]);
    SqlGraphQuery q;
    std::string refusal;
    ASSERT_TRUE(translate_graph(request(GraphKind::kBar, "G", c.ys), columns, c.types, "t", false,
                                q, refusal))
        << refusal;
    for (const std::string& column : c.as_is) EXPECT_NE(q.sql.find(column), std::string::npos);
    // The grouping, before the query around it that orders the groups.
    std::string grouped = q.sql.substr(0, q.sql.find("\n), grf_"));
    // Only the text before the ordering part is searched, so laterals written later do not count.
    // If the cut mark were not found, find would give npos and substr would keep the whole query.
    std::size_t laterals = 0;
    for (std::size_t at = 0; (at = grouped.find("CROSS JOIN LATERAL", at)) != std::string::npos;
         ++at)
      ++laterals;
    // On failure the grouping's SQL is printed, as the count alone would not show which subquery
    // was added or lost.
    EXPECT_EQ(laterals, c.computed) << grouped;
    // A column of a known type as X: the rows are grouped by it alone, its value computed
    // for each group.
    EXPECT_EQ(grouped.ends_with("\nGROUP BY gx"), !c.types.empty());
  }
}

// A dialect that writes every construct as a call of its own name, so that a query holds
// none of PostgreSQL's spellings unless the translation wrote one past its dialect.
const SqlDialect& neutral_dialect() {
  using S = const std::string&;
  // Static, so the reference returned stays valid after the call. Each function keeps its SQL
  // arguments inside its own call, so a PostgreSQL spelling nested in an argument can still be
  // found. The results are only searched, never run, which is why a cast can show its type as a
  // number and some functions can drop an argument, such as the part of a date.
  static const SqlDialect d = {
      .cast = [](S v, SqlType t) { return "CAST(" + v + ", " + std::to_string(int(t)) + ")"; },
      // (Its length only: a pattern's text may hold anything.)
      .escaped_text =
          [](std::string_view e) { return "ESCAPED(" + std::to_string(e.size()) + ")"; },
      .filtered = [](S a, S c) { return "FILTERED(" + a + ", " + c + ")"; },
      .all_rows = [](S l) { return "ALL_ROWS(" + l + ")"; },
      .any_row = [](S l) { return "ANY_ROW(" + l + ")"; },
      .in_byte_order = [](S t) { return "BYTES(" + t + ")"; },
      .regex_groups = [](S t, S p) { return "GROUPS(" + t + ", " + p + ")"; },
      .group = [](S g, int i) { return "GROUP(" + g + ", " + std::to_string(i) + ")"; },
      .regex_replace = [](S t, S p, S r) { return "REPLACED(" + t + ", " + p + ", " + r + ")"; },
      .matches = [](S t, S p, SqlMatch) { return "MATCHES(" + t + ", " + p + ")"; },
      .make_date = [](S y, S m, S d) { return "DATE_OF(" + y + ", " + m + ", " + d + ")"; },
      .month_end = [](S f) { return "MONTH_END(" + f + ")"; },
      .date_part = [](SqlDatePart, S d) { return "PART(" + d + ")"; },
      .days_since_epoch = [](S d) { return "DAYS(" + d + ")"; },
      .date_text = [](S d) { return "DATE_TEXT(" + d + ")"; },
      .lateral = [](S s, bool, S a) { return "JOINED(" + s + ", " + a + ")"; },
      .infinity = [](bool negative) { return std::string(negative ? "-INF" : "INF"); },
      .not_finite = [](S n) { return "NOT_FINITE(" + n + ")"; },
      .raised = [](S b, S e) { return "RAISED(" + b + ", " + e + ")"; },
      .middle_value = [](S n, bool upper) { return "MIDDLE(" + n + (upper ? ", UP)" : ")"); },
      .of_number_type = [](S v) { return "NUMBER_TYPED(" + v + ")"; },
      .of_logical_type = [](S v) { return "LOGICAL_TYPED(" + v + ")"; },
  };
  return d;
}

// Looks from two sides: no query may contain a PostgreSQL spelling, and the queries together have
// to contain each construct of the neutral dialect. The first check alone would also pass if a
// construct were never reached.
TEST(SqlTranslate, WritesEverySpellingOfAnEngineThroughItsDialect) {
  const std::vector<std::string> columns = {"T", "D", "I", "N", "A"};
  const std::vector<SqlColumnType> typed = {SqlColumnType::kText, SqlColumnType::kDouble,
                                            SqlColumnType::kInteger, SqlColumnType::kNumeric,
                                            SqlColumnType::kAny};
  // Every function and operator, over columns of each type and of any type.
  const std::string every =
      "IIF(NOT (T = 'x' OR D < 2 AND I <> 1), UPPER(T) + LOWER(TRIM(A)), LEFT(T, 2) + "
      "RIGHT(A, I) + SUBSTR(T, 2) + SUBSTR(T, I, 3) + STR(D) + DATE(T)) + LEN(T) + VAL(A) + "
      "ABS(D) * INT(N) / ROUND(D) - ROUND(D, I) % MIN(I, D) ^ MAX(N, -A) + YEAR(T) + MONTH(T) + "
      "DAY(T) + QUARTER(T) + WEEKDAY(T) + WEEK(T) + HOUR(T) + DAYS(T) + (I >= +D) + (T <= A) + "
      "(D > N) + NULL";
  // The long expression stands as X, as a series, inside an aggregate and in a row-by-row explode,
  // since each place may be written by different code. MEDIAN occurs only in the second request,
  // which is there to reach the middle value.
  const GraphRequest requests[] = {
      request(GraphKind::kBar, every, {every, "D", "SUM(D) + AVG(I) + MIN(A) + MAX(N)", "I"}),
      request(GraphKind::kBar, "T", {"COUNT(T) + COUNT(*)", "MEDIAN(D) + MEDIAN(T)"}),
      request(GraphKind::kPie, every, {"SUM(" + every + ")"}, "MAX(D) > MIN(T)"),
      request(GraphKind::kPie, "D", {"D"}, every + " > 1"),
  };
  // Gathers the SQL of all requests, because no single one has to use every construct.
  std::string all;
  for (const GraphRequest& r : requests) {
    for (bool numbered : {false, true}) {
      SCOPED_TRACE(r.x.text + (numbered ? ", numbered" : ""));
      SqlGraphQuery q;
      std::string refusal;
      ASSERT_TRUE(translate_graph(r, columns, typed, "t", numbered, q, refusal, neutral_dialect()))
          << refusal;
      // The spaces and brackets in these strings keep them from matching harmless text. The
      // expression uses ^ itself, so " ^ " would show up if a power were written as PostgreSQL's
      // operator and not through raised.
      for (const char* spelling :
           {"::",     " E'",       "(E'",      " FILTER (", "bool_",     "COLLATE",    "regexp",
            "~",      "make_date", "interval", "extract",   "date '",    "to_char",    "LATERAL",
            "OFFSET", "Infinity",  "NaN",      " ^ ",       "pg_typeof", "percentile", "WITHIN"}) {
        EXPECT_EQ(q.sql.find(spelling), std::string::npos) << spelling;
      }
      // Added after the spelling checks, which look at one query at a time so that the trace names
      // the request at fault.
      all += q.sql;
    }
  }
  // Each construct is written, through the dialect.
  for (const char* construct :
       {"CAST(",   "ESCAPED(",      "FILTERED(",      "ALL_ROWS(", "ANY_ROW(", "BYTES(",
        "GROUPS(", "GROUP(",        "REPLACED(",      "MATCHES(",  "DATE_OF(", "MONTH_END(",
        "PART(",   "DAYS(",         "DATE_TEXT(",     "JOINED(",   "INF",      "NOT_FINITE(",
        "RAISED(", "NUMBER_TYPED(", "LOGICAL_TYPED(", "MIDDLE("}) {
    // "GROUP(" and "GROUPS(" are told apart by the bracket, and neither matches GROUP BY.
    EXPECT_NE(all.find(construct), std::string::npos) << construct;
  }
}

// Names are always quoted, so their case is kept and any quote inside is doubled.
TEST(SqlTranslate, NamesTablesAndReadsTypes) {
  EXPECT_EQ(sql_from("sales", ""), "\"sales\"");
  EXPECT_EQ(sql_from("public.my\"table", ""), "\"public\".\"my\"\"table\"");
  // The line break before the closing bracket matters: without it, a query ending in a "--"
  // comment would swallow the bracket.
  EXPECT_EQ(sql_from("", "SELECT 1 -- no end"), "(SELECT 1 -- no end\n)");
  // The numbers are the object ids that PostgreSQL gives its built-in types, by which a result's
  // columns report their type. A new SqlColumnType needs its id here as well.
  EXPECT_EQ(sql_column_type(16), SqlColumnType::kLogical);
  EXPECT_EQ(sql_column_type(23), SqlColumnType::kInteger);
  EXPECT_EQ(sql_column_type(20), SqlColumnType::kBigInt);
  EXPECT_EQ(sql_column_type(700), SqlColumnType::kReal);
  EXPECT_EQ(sql_column_type(701), SqlColumnType::kDouble);
  EXPECT_EQ(sql_column_type(1700), SqlColumnType::kNumeric);
  EXPECT_EQ(sql_column_type(25), SqlColumnType::kText);
  EXPECT_EQ(sql_column_type(1082), SqlColumnType::kOther);  // date: its text output
}

}  // namespace
}  // namespace data
