// grf data run as a user runs it, on small tables whose numbers are worked out by hand in
// the comments: every graph type in CSV and JSON, SQLite tables and queries made here,
// warnings and --strict, -o, which leaves nothing behind when it fails, and the same table
// in every source (JSON, NDJSON, DBF, compressed, standard input) giving the same numbers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e.h"
#include "tests/sqlite_database.h"
#include "tests/table_fixtures.h"

namespace {

using e2e::database;
using e2e::dbf_bytes;
using e2e::DbfField;
using e2e::Files;
using e2e::Form;
using e2e::gzip_bytes;
using e2e::slurp;
using e2e::zstd_bytes;
using e2e::zstd_declaring;
using e2e::zstd_raw_frame;

// One run of grf and what it must leave. Tests fill it positionally, so the order of the fields
// matters: a case that gives input must first spell out out, err, status and after. The defaults
// expect success in silence, so a case that lists just its output also asserts that no warning was
// printed.
struct Case {
  std::string name;
  std::vector<std::string> args;
  Files before;
  std::string out = {};
  std::string err = {};
  int status = 0;
  // Written as {} in a positional list this is an empty optional, the same as std::nullopt, and
  // not an empty set of files. A case that expects changed files must give the whole map, the
  // unchanged files included.
  std::optional<Files> after = {};  // left out: as before
  // Bytes given to the program as standard input, for the cases that pass "-" as the data.
  std::string input = {};
};

// Translates the short form into the end-to-end harness's own case and runs grf on it.
void check(const Case& c) {
  e2e::Case e;
  e.name = c.name;
  e.args = c.args;
  e.input = c.input;
  for (const auto& [path, bytes] : c.before) e.before.push_back(e2e::file(path, bytes));
  e.out = c.out;
  e.err = c.err;
  e.status = c.status;
  // Copied over when given; otherwise the harness's default for after stays, which stands for
  // files unchanged. This is how the failing cases also check that they wrote nothing.
  if (c.after) e.after = e2e::After(*c.after);
  e2e::check(e2e::kGrf, e);
}

// Four rows: COST is empty on line 5, TAX is not a number on line 3; 01 and 007 convert.
const std::string kSales =
    "REGION,MONTH,COST,TAX,CODE\n"
    "North,1,10,1.5,007\n"
    "South,2,20,x,12\r\n"
    "North,01,5,0.5,7\n"
    "\"West, far\",10,,2,abc";

// Form numbers its expressions from 1 where graph_request counts slots from 0: expr(1) is X, slot
// 0, and expr(2) is the first Y, slot 1.
const std::string kBar =
    Form().type(1).expr(1, "REGION").expr(2, "COST").expr(3, "TAX").expr(4, "COST + TAX");
// MONTH holds 1, 2, 01 and 10, so this form tests numeric categories, with 1 and 01 expected to
// fall together.
const std::string kLine = Form().type(3).expr(1, "MONTH").expr(2, "COST");
const std::string kStep = Form().type(5).expr(1, "CODE").expr(2, "COST").expr(3, "").expr(4, "TAX");
// The second Y is computed rather than a bare column, so its text also has to serve as the column
// heading, TAX*2.
const std::string kScatter = Form().type(4).expr(1, "MONTH").expr(2, "COST").expr(3, "TAX*2");
const std::string kRegression = Form().type(6).expr(1, "MONTH").expr(2, "COST").expr(3, "TAX");
// In a pie the second expression is the size and the third decides whether a slice is exploded.
// TAX holds one text, x, so the comparison with 1 has to work for that row as well.
const std::string kPie = Form().type(2).expr(1, "REGION").expr(2, "COST").expr(3, "TAX > 1");

// The reason as messages give it for a blank or a word where a number is needed; many expected
// texts end with it.
const std::string kNotNumber = "(a text that does not convert to a number)";
const std::string kCostWarning =
    "FORM.GRF: y1 expression \"COST\": no value for 1 row, the first at line 5 " + kNotNumber +
    "\n";

TEST(GrfData, BarLineAndStepGraphsSumByCategory) {
  check({"bar: text categories in order of appearance, gaps where a series has no value",
         {"data", "FORM.GRF", "--data", "sales.csv"},
         {{"FORM.GRF", kBar}, {"sales.csv", kSales}},
         // North 10+5, 1.5+0.5, 11.5+5.5; South 20 and two gaps; West a gap, 2, a gap.
         "category,COST,TAX,COST + TAX\n"
         "North,15,2,17\n"
         "South,20,,\n"
         "\"West, far\",,2,\n",
         kCostWarning +
             "FORM.GRF: y2 expression \"TAX\": no value for 1 row, the first at line 3 " +
             kNotNumber +
             "\n"
             "FORM.GRF: y3 expression \"COST + TAX\": no value for 2 rows, the first at line 3 " +
             kNotNumber + "\n"});
  check({"line: numeric categories ascending, 01 and 1 one category",
         {"data", "FORM.GRF", "--data", "sales.csv"},
         {{"FORM.GRF", kLine}, {"sales.csv", kSales}},
         "category,COST\n1,15\n2,20\n10,\n",
         kCostWarning});
  // The codes 007 and 7 share the category 7 and sum 10 + 5 = 15. Because abc makes the categories
  // texts, they stand in order of appearance and are not sorted.
  check({"step: one text among the codes makes every category a text; 007 shows as 7",
         {"data", "FORM.GRF", "--data", "sales.csv"},
         {{"FORM.GRF", kStep}, {"sales.csv", kSales}},
         "category,COST\n7,15\n12,20\nabc,\n",
         kCostWarning});
  // The same numbers as the CSV case, so the two writers are held to one result: the empty CSV
  // field for month 10 becomes null here.
  check({"line as JSON: numeric categories are numbers, gaps null",
         {"data", "FORM.GRF", "--data", "sales.csv", "--format", "json"},
         {{"FORM.GRF", kLine}, {"sales.csv", kSales}},
         "{\"type\":\"line\",\"category_kind\":\"number\",\"categories\":[1,2,10],\"series\":[{"
         "\"expression\":\"COST\","
         "\"values\":[15,20,null]}]}\n",
         kCostWarning});
  // North and North give NO, 1 + 1 = 2. The category is the value of the X expression, not the
  // column's text, and since MONTH converts in every row no warning is expected.
  check({"bar as JSON: text categories are strings",
         {"data", "FORM.GRF", "--data", "sales.csv", "--format", "json"},
         {{"FORM.GRF", Form().type(1).expr(1, "UPPER(LEFT(REGION, 2))").expr(2, "MONTH")},
          {"sales.csv", kSales}},
         "{\"type\":\"bar\",\"category_kind\":\"text\",\"categories\":[\"NO\",\"SO\",\"WE\"],"
         "\"series\":[{\"expression\":"
         "\"MONTH\",\"values\":[2,2,10]}]}\n"});
  // The second key is the byte FF, a backslash, a quote and q, in a field that does not start with
  // a quote, so its quote is plain data. On output the field is quoted and the quote doubled,
  // while the invalid byte and the CR LF inside the third key pass through unchanged.
  check({"texts are the data's bytes: as they are in CSV, made valid UTF-8 in JSON",
         {"data", "FORM.GRF", "--data", "b.csv"},
         {{"FORM.GRF", Form().type(1).expr(1, "K").expr(2, "V")},
          {"b.csv", "K,V\nZ\xC3\xBCrich,1\n\xFF\\\"q,2\n\"a\r\nb\",3\n"}},
         "category,V\nZ\xC3\xBCrich,1\n\"\xFF\\\"\"q\",2\n\"a\r\nb\",3\n"});
  // JSON must be valid UTF-8, so the lone byte FF becomes U+FFFD, the bytes EF BF BD, while the
  // well-formed u-umlaut stays. The backslash and the quote each get a backslash in front.
  check({"texts in JSON",
         {"data", "FORM.GRF", "--data", "b.csv", "--format", "json"},
         {{"FORM.GRF", Form().type(1).expr(1, "K").expr(2, "V")},
          {"b.csv", "K,V\nZ\xC3\xBCrich,1\n\xFF\\\"q,2\n"}},
         "{\"type\":\"bar\",\"category_kind\":\"text\",\"categories\":[\"Z\xC3\xBCrich\","
         "\"\xEF\xBF\xBD\\\\\\\"q\"],"
         "\"series\":[{\"expression\":\"V\",\"values\":[1,2]}]}\n"});
  // Rows 1 and 3 both give 10 but remain two categories, named by row number from 1; nothing is
  // summed across rows.
  check({"no X: each row is its own category",
         {"data", "FORM.GRF", "--data", "sales.csv"},
         {{"FORM.GRF", Form().type(1).expr(2, "MONTH * 10")}, {"sales.csv", kSales}},
         "category,MONTH * 10\n1,10\n2,20\n3,10\n4,100\n"});
}

// Dates in several spellings: two of them the same day, one a time whose zone moves it to
// the next day, one with a fraction of a second.
const std::string kDates =
    "WHEN,V\n"
    "2024-01-05,1\n"
    "Jan 2 2024,2\n"
    "5 jan 2024,4\n"
    "2024-01-05T10:30:00.25Z,8\n"
    "2023-12-31T23:30-01:00,16\n";

// A date is compared by its instant, not its spelling. 23:30 at zone -01:00 on 31 December is
// 00:30 UTC on 1 January, so that row comes first in the sorted output.
TEST(GrfData, DatesAreCategoriesInOrderAndPointsAtTheirInstant) {
  const std::string line = Form().type(3).expr(1, "WHEN").expr(2, "V");
  // 2024-01-05 and 5 jan 2024 are one category, 1 + 4 = 5, while 10:30 on that day is another. A
  // date at midnight is shown without a time, and the fraction .25 is shown with three digits.
  check({"line: date categories ascending, one per instant, shown as DATE shows them",
         {"data", "FORM.GRF", "--data", "d.csv"},
         {{"FORM.GRF", line}, {"d.csv", kDates}},
         "category,V\n2024-01-01T00:30:00,16\n2024-01-02,2\n2024-01-05,5\n"
         "2024-01-05T10:30:00.250,8\n"});
  check({"JSON names the kind of the categories",
         {"data", "FORM.GRF", "--data", "d.csv", "--format", "json"},
         {{"FORM.GRF", line}, {"d.csv", kDates}},
         "{\"type\":\"line\",\"category_kind\":\"date\",\"categories\":[\"2024-01-01T00:30:"
         "00\",\"2024-01-02\",\"2024-01-05\",\"2024-01-05T10:30:00.250\"],\"series\":[{"
         "\"expression\":\"V\",\"values\":[16,2,5,8]}]}\n"});
  // As texts the categories are told apart by spelling: 2024-01-05 gathers 1 + 64 = 65, but 5 jan
  // 2024 is now a category of its own with 4, and the order is that of the rows.
  check({"one text that is no date makes every category a text, in order of appearance",
         {"data", "FORM.GRF", "--data", "d.csv"},
         {{"FORM.GRF", line}, {"d.csv", kDates + "soon,32\n2024-01-05,64\n"}},
         "category,V\n2024-01-05,65\nJan 2 2024,2\n5 jan 2024,4\n2024-01-05T10:30:00.25Z,8\n"
         "2023-12-31T23:30-01:00,16\nsoon,32\n"});
  // JSON shows the outcome in category_kind, and the eight digits appear in quotes, as the text
  // they were read as.
  check({"an eight-digit number among dates is a number: the categories are texts",
         {"data", "FORM.GRF", "--data", "d.csv", "--format", "json"},
         {{"FORM.GRF", line}, {"d.csv", "WHEN,V\n20240105,1\n2024-01-06,2\n"}},
         "{\"type\":\"line\",\"category_kind\":\"text\",\"categories\":[\"20240105\","
         "\"2024-01-06\"],\"series\":[{\"expression\":\"V\",\"values\":[1,2]}]}\n"});
  // With DMY, 05/01/2024 and 5.1.2024 are both 5 January, 1 + 4 = 5, and 1/2/2024 is 1 February.
  // The separator in the text may differ from row to row.
  check({"ambiguous day-month texts are dates through DATE's order",
         {"data", "FORM.GRF", "--data", "d.csv"},
         {{"FORM.GRF", Form().type(1).expr(1, "DATE(WHEN, 'DMY')").expr(2, "V")},
          {"d.csv", "WHEN,V\n05/01/2024,1\n1/2/2024,2\n5.1.2024,4\n"}},
         "category,V\n2024-01-05,5\n2024-02-01,2\n"});
  // (2024-01-01, 1) and (2024-01-03 noon, 5) at days 19723 and 19725.5: b = 4 / 2.5 = 1.6,
  // a = 1 - 1.6 * 19723.
  check({"regression: date points shown as DATE shows them, fitted on their days",
         {"data", "FORM.GRF", "--data", "d.csv"},
         {{"FORM.GRF", Form().type(6).expr(1, "WHEN").expr(2, "V")},
          {"d.csv", "WHEN,V\n2024-01-01,1\nJan 3 2024 12:00,5\n"}},
         "x,V\n2024-01-01,1\n2024-01-03T12:00:00,5\n\nseries,a,b,r2,n\nV,-31555.8,"
         "1.6,1,2\n"});
  // In JSON the points carry the values and series holds just the expressions; x is a quoted date
  // where a number would stand bare.
  check({"scatter as JSON: date points as texts",
         {"data", "FORM.GRF", "--data", "d.csv", "--format", "json"},
         {{"FORM.GRF", Form().type(4).expr(1, "WHEN").expr(2, "V")},
          {"d.csv", "WHEN,V\n2024-01-01,1\n2024-01-03,5\n"}},
         "{\"type\":\"scatter\",\"series\":[{\"expression\":\"V\"}],\"points\":[{\"x\":"
         "\"2024-01-01\",\"y\":[1]},{\"x\":\"2024-01-03\",\"y\":[5]}]}\n"});
}

// Point graphs do not sum: the two rows at x = 1 stay two points. A row without one of its Ys
// keeps its place with a gap, so a missing Y costs a series one value and not the whole point.
TEST(GrfData, ScatterAndRegressionGiveEveryPoint) {
  check({"scatter: one row per point in input order",
         {"data", "FORM.GRF", "--data", "sales.csv"},
         {{"FORM.GRF", kScatter}, {"sales.csv", kSales}},
         "x,COST,TAX*2\n1,10,3\n2,20,\n1,5,1\n10,,4\n",
         kCostWarning +
             "FORM.GRF: y2 expression \"TAX*2\": no value for 1 row, the first at line 3 " +
             kNotNumber + "\n"});
  // COST: (1,10) (2,20) (1,5): n=3, Sx=4, Sy=35, Sxy=55, Sxx=6, Syy=525; b=(165-140)/(18-16)
  // = 12.5, a=(35-50)/3 = -5, r2 = 25^2/(2*(1575-1225)) = 625/700.
  // TAX: (1,1.5) (1,0.5) (10,2): Sx=12, Sy=4, Sxy=22, Sxx=102, Syy=6.5; b=(66-48)/(306-144)
  // = 1/9, a=(4-12/9)/3 = 8/9, r2 = 18^2/(162*(19.5-16)) = 4/7.
  const std::string points = "x,COST,TAX\n1,10,1.5\n2,20,\n1,5,0.5\n10,,2\n";
  // Both formats must give the same warnings, so the text is shared by the CSV and the JSON case.
  const std::string warnings =
      kCostWarning + "FORM.GRF: y2 expression \"TAX\": no value for 1 row, the first at line 3 " +
      kNotNumber + "\n";
  // A fit uses the points where its own series has a value. COST lacks the row at x = 10 and TAX
  // the row at x = 2, so both have n = 3 but from different rows.
  check({"regression: the points, an empty line, then each series' fit",
         {"data", "FORM.GRF", "--data", "sales.csv"},
         {{"FORM.GRF", kRegression}, {"sales.csv", kSales}},
         points + "\n"
                  "series,a,b,r2,n\n"
                  "COST,-5,12.5,0.8928571428571429,3\n"
                  "TAX,0.8888888888888888,0.1111111111111111,0.5714285714285714,3\n",
         warnings});
  // The fits carry the same digits as in CSV, and a missing Y is null inside the point's y array,
  // which keeps each value at its series' position.
  check({"regression as JSON",
         {"data", "FORM.GRF", "--data", "sales.csv", "--format", "json"},
         {{"FORM.GRF", kRegression}, {"sales.csv", kSales}},
         "{\"type\":\"regression\",\"series\":[{\"expression\":\"COST\"},{\"expression\":\"TAX\"}],"
         "\"points\":[{\"x\":1,\"y\":[10,1.5]},{\"x\":2,\"y\":[20,null]},{\"x\":1,\"y\":[5,0.5]},"
         "{\"x\":10,\"y\":[null,2]}],\"fits\":[{\"expression\":\"COST\",\"a\":-5,\"b\":12.5,"
         "\"r2\":0.8928571428571429,\"n\":3},{\"expression\":\"TAX\",\"a\":0.8888888888888888,"
         "\"b\":0.1111111111111111,\"r2\":0.5714285714285714,\"n\":3}]}\n",
         warnings});
  check(
      {"regression without a line: one point, or all at one x",
       {"data", "FORM.GRF", "--data", "t.csv"},
       {{"FORM.GRF", Form().type(6).expr(1, "X").expr(2, "IIF(Y > 1, Y, 'n')").expr(3, "Y")},
        {"t.csv", "X,Y\n3,1\n3,2\n"}},
       "x,\"IIF(Y > 1, Y, 'n')\",Y\n3,,1\n3,2,2\n\nseries,a,b,r2,n\n"
       "\"IIF(Y > 1, Y, 'n')\",,,,1\nY,,,,2\n",
       "FORM.GRF: y1 expression \"IIF(Y > 1, Y, 'n')\": no value for 1 row, the first at line 2 " +
           kNotNumber + "\n"});
}

// Three points near 1.1e12 on a line of slope 1 but for 0.0005: the exact least-squares
// line (worked out with rationals) has a = -269.2558977638449, b = 1.0000000002494343 and
// r2 = 1 to the nearest double; a taken as (Sy - b*Sx)/n with b rounded would be off by
// b's rounding times the mean x (7.3e-5 here).
TEST(GrfData, RegressionFarFromZeroIsTheExactLine) {
  // Doubles of this size are about 0.00024 apart, so .0005 is held as the nearest one and must
  // still print as .0005. The squares are near 1.2e24, far beyond the 53 bits of a double, so a
  // fit from plainly rounded sums would not reach the expected digits.
  check({"regression: x and y near 1.1e12, the intercept exact",
         {"data", "FORM.GRF", "--data", "t.csv"},
         {{"FORM.GRF", Form().type(6).expr(1, "X").expr(2, "Y")},
          {"t.csv",
           "X,Y\n1099512252700,1099512252705.0005\n1099512401491,1099512401496\n"
           "1099511771019,1099511771024\n"}},
         "x,Y\n1099512252700,1099512252705.0005\n1099512401491,1099512401496\n"
         "1099511771019,1099511771024\n\nseries,a,b,r2,n\n"
         "Y,-269.2558977638449,1.0000000002494343,1,3\n"});
}

TEST(GrfData, PieChartsLeaveOutEmptySlicesAndSumTheSmallestIntoOther) {
  // North 10+5, exploded by 1.5; South 20, exploded because "x" > "1" as texts; West has no
  // size, so it is left out (its row was warned of already).
  check({"pie",
         {"data", "FORM.GRF", "--data", "sales.csv"},
         {{"FORM.GRF", kPie}, {"sales.csv", kSales}},
         "slice,size,exploded\nNorth,15,1\nSouth,20,1\n",
         "FORM.GRF: size expression \"COST\": no value for 1 row, the first at line 5 " +
             kNotNumber + "\n"});
  // Eleven slices a..k of sizes 1..11: the nine largest stay, a and b make Other (3),
  // exploded because a is.
  std::string eleven = "S,N\n";
  // Builds the rows a,1 to k,11, so the letter tells the size and the expected output can be
  // checked by eye.
  for (int i = 0; i < 11; ++i)
    eleven += std::string(1, static_cast<char>('a' + i)) + "," + std::to_string(i + 1) + "\n";
  // One exploded slice, a, ends up inside Other and the other, e, stays on its own, so both ways
  // of showing the flag are covered.
  const std::string pie = Form().type(2).expr(1, "S").expr(2, "N").expr(3, "S = 'a' OR S = 'e'");
  // The kept slices stand in row order and Other comes last. Its size is 1 + 2 = 3, the same as
  // slice c, which is kept as one of the nine largest.
  check({"pie with Other",
         {"data", "FORM.GRF", "--data", "s.csv"},
         {{"FORM.GRF", pie}, {"s.csv", eleven}},
         "slice,size,exploded\nc,3,0\nd,4,0\ne,5,1\nf,6,0\ng,7,0\nh,8,0\ni,9,0\nj,10,0\nk,11,0\n"
         "Other,3,1\n"});
  // With no explode expression, every slice has exploded false. The sizes are sums of MONTH: North
  // 1 + 1 = 2, South 2, West 10.
  check({"pie as JSON",
         {"data", "FORM.GRF", "--data", "sales.csv", "--format", "json"},
         {{"FORM.GRF", Form().type(2).expr(1, "REGION").expr(2, "MONTH")}, {"sales.csv", kSales}},
         "{\"type\":\"pie\",\"slices\":[{\"label\":\"North\",\"size\":2,\"exploded\":false},"
         "{\"label\":\"South\",\"size\":2,\"exploded\":false},{\"label\":\"West, far\",\"size\":10,"
         "\"exploded\":false}]}\n"});
}

// '007' is a text as it stands; a NULL has no value (its reason "NULL"): a row whose REGION
// or NOTE is NULL is left out.
const std::string kTables =
    "CREATE TABLE sales (REGION TEXT, AMOUNT REAL, QTY INTEGER, NOTE BLOB);"
    "INSERT INTO sales VALUES ('North', 10.5, 2, x'4142'), ('South', NULL, 3, NULL),"
    "  ('North', 4.5, NULL, NULL), (NULL, 1, 1, NULL), ('007', 2, 2, x'43');";

TEST(GrfData, ReadsSqliteTablesAndQueries) {
  // The view is there on purpose: a view does not count as a second table, so the database can
  // still be read without --table.
  const std::string one = database(kTables + "CREATE VIEW v AS SELECT * FROM sales;");
  // A second table, though empty, is enough to make the choice ambiguous.
  const std::string two = database(kTables + "CREATE TABLE other (A);");
  const std::string bar = Form().type(1).expr(1, "REGION").expr(2, "AMOUNT").expr(3, "QTY");
  // Rows are numbered from 1, with no header to count. North sums 10.5 + 4.5 = 15, and its QTY is
  // 2 because row 3 has NULL there. Row 4 has amounts but no REGION, so it has no category to go
  // to.
  check({"the one table",
         {"data", "FORM.GRF", "--data", "one.db"},
         {{"FORM.GRF", bar}, {"one.db", one}},
         "category,AMOUNT,QTY\nNorth,15,2\nSouth,,3\n007,2,2\n",
         "FORM.GRF: x expression \"REGION\": no value for 1 row, the first at row 4 (NULL); that "
         "row is left out\n"
         "FORM.GRF: y1 expression \"AMOUNT\": no value for 1 row, the first at row 2 (NULL)\n"
         "FORM.GRF: y2 expression \"QTY\": no value for 1 row, the first at row 3 (NULL)\n"});
  // The blobs x'4142' and x'43' are read as the texts AB and C. Row 3 has a NULL QTY as well, but
  // no size warning is expected for it: a row left out by its X is not examined further.
  check({"a table named",
         {"data", "FORM.GRF", "--data", "two.db", "--table", "sales"},
         {{"FORM.GRF", Form().type(2).expr(1, "NOTE").expr(2, "QTY")}, {"two.db", two}},
         "slice,size,exploded\nAB,2,0\nC,2,0\n",
         "FORM.GRF: slices expression \"NOTE\": no value for 3 rows, the first at row 2 (NULL); "
         "those rows are left out\n"});
  // The query's columns R and A2 are found although the form writes them in lower case, and the
  // heading keeps the form's spelling. Ordered by A2 the rows are 2 (no REGION), 4 (007), 9 and
  // 21, so the NULL is at row 1 and North is 9 + 21 = 30.
  check({"a query",
         {"data", "FORM.GRF", "--data", "two.db", "--query",
          "SELECT REGION AS R, AMOUNT * 2 AS A2 FROM sales WHERE AMOUNT IS NOT NULL ORDER BY A2"},
         {{"FORM.GRF", Form().type(3).expr(1, "r").expr(2, "a2")}, {"two.db", two}},
         "category,a2\n007,4\nNorth,30\n",
         "FORM.GRF: x expression \"r\": no value for 1 row, the first at row 1 (NULL); that row is "
         "left out\n"});
  // SQLite reads 1e999 as infinity. It becomes a gap with its own reason, so no infinity reaches a
  // sum or the output.
  check({"an infinite REAL has no value",
         {"data", "FORM.GRF", "--data", "two.db", "--query", "SELECT 'a' AS R, 1e999 AS A2"},
         {{"FORM.GRF", Form().type(3).expr(1, "r").expr(2, "a2")}, {"two.db", two}},
         "category,a2\na,\n",
         "FORM.GRF: y1 expression \"a2\": no value for 1 row, the first at row 1 (not a finite "
         "number)\n"});
  // Where the choice is open the command stops rather than picking a table, and lists the names so
  // that the user can choose.
  check({"more than one table and no choice",
         {"data", "FORM.GRF", "--data", "two.db"},
         {{"FORM.GRF", bar}, {"two.db", two}},
         "",
         "two.db: the database has 2 tables; choose one with --table or give a --query: other "
         "sales\n",
         1});
  check({"no such table",
         {"data", "FORM.GRF", "--data", "two.db", "--table", "nope"},
         {{"FORM.GRF", bar}, {"two.db", two}},
         "",
         "two.db: cannot read the table: no such table: nope\n",
         1});
  // As no after is given, the case also checks that the database file is unchanged.
  check({"a query that writes",
         {"data", "FORM.GRF", "--data", "two.db", "--query", "DELETE FROM sales"},
         {{"FORM.GRF", bar}, {"two.db", two}},
         "",
         "two.db: the query must only read the database\n",
         1});
  check({"two statements",
         {"data", "FORM.GRF", "--data", "two.db", "--query", "SELECT 1 AS A; SELECT 2"},
         {{"FORM.GRF", bar}, {"two.db", two}},
         "",
         "two.db: the query must be one statement\n",
         1});
}

TEST(GrfData, ReadsOtherSeparatorsAndStandardInput) {
  const std::string form = Form().type(1).expr(1, "K").expr(2, "V");
  // The three bytes in front are a UTF-8 byte order mark, which must not become part of the first
  // column's name. The header k,v matches the form's K and V without regard to case. The {} before
  // the input leaves after unset.
  check({"standard input",
         {"data", "FORM.GRF", "--data", "-"},
         {{"FORM.GRF", form}},
         "category,V\nb,1\na,2\n",
         "",
         0,
         {},
         "\xEF\xBB\xBFk,v\nb,1\na,2\n"});
  // With tabs as the separator, the comma in x,y is plain data. The output is comma-separated
  // whatever the input was, so the field is quoted there.
  check({"a .tsv file is separated by tabs",
         {"data", "FORM.GRF", "--data", "t.tsv"},
         {{"FORM.GRF", form}, {"t.tsv", "K\tV\nx,y\t3\n"}},
         "category,V\n\"x,y\",3\n"});
  check({"the name is TSV in any case",
         {"data", "FORM.GRF", "--data", "t.Tsv"},
         {{"FORM.GRF", form}, {"t.Tsv", "K\tV\nx,y\t3\n"}},
         "category,V\n\"x,y\",3\n"});
  // The reverse of the TSV case: a;b needs quotes in the input, where the semicolon separates, and
  // none in the output.
  check({"--separator",
         {"data", "FORM.GRF", "--data", "t.csv", "--separator", ";"},
         {{"FORM.GRF", form}, {"t.csv", "K;V\n\"a;b\";3\n"}},
         "category,V\na;b,3\n"});
  // The argument is the two characters backslash and t, which a user can type in a shell, and not
  // a tab itself.
  check({"--separator \\t",
         {"data", "FORM.GRF", "--data", "t.csv", "--separator", "\\t"},
         {{"FORM.GRF", form}, {"t.csv", "K\tV\nx\t3\n"}},
         "category,V\nx,3\n"});
}

TEST(GrfData, StrictTurnsWarningsIntoErrors) {
  check({"the first missing value",
         {"data", "FORM.GRF", "--data", "sales.csv", "--strict"},
         {{"FORM.GRF", kBar}, {"sales.csv", kSales}},
         "",
         "FORM.GRF: y2 expression \"TAX\": no value at line 3 " + kNotNumber + "\n",
         1});
  check({"points: the heading and the points before the failure are not printed",
         {"data", "FORM.GRF", "--data", "sales.csv", "--strict", "--format", "json"},
         {{"FORM.GRF", kScatter}, {"sales.csv", kSales}},
         "",
         "FORM.GRF: y2 expression \"TAX*2\": no value at line 3 " + kNotNumber + "\n",
         1});
  // The missing piece here is a whole slice: b totals -1, which is not above 0. The fault shows
  // after the rows are summed, and out.csv must still not appear.
  check({"a left-out slice",
         {"data", "FORM.GRF", "--data", "t.csv", "--strict", "-o", "out.csv"},
         {{"FORM.GRF", Form().type(2).expr(1, "K").expr(2, "V")}, {"t.csv", "K,V\na,1\nb,-1\n"}},
         "",
         "FORM.GRF: 1 slice left out, its total not above 0: \"b\"\n",
         1});
  check({"a sound table passes",
         {"data", "FORM.GRF", "--data", "t.csv", "--strict"},
         {{"FORM.GRF", kLine}, {"t.csv", "MONTH,COST\n2,1\n"}},
         "category,COST\n2,1\n"});
}

// Every row left out by its X: each command says there is nothing to draw, and gives what
// it gives for no rows (grf data its header, render the frame saying "No data", export a
// chart without values); all exit 0, --strict stops at the first left-out row.
TEST(GrfData, EveryRowLeftOutIsNothingToDrawInEachCommand) {
  // The second row has an empty D, which is no more a date than the words are, so all three rows
  // fail for one and the same reason.
  const std::string dates = "D,V\nsoon,1\n,2\nlater,3\n";
  const std::string bar = Form().type(1).expr(1, "YEAR(D)").expr(2, "V");
  // V - V is 0 for any finite number, so the expression has no value in any row, but the reason
  // depends on V: division by zero for a number, a failed conversion for a blank or a word.
  const std::string scatter = Form().type(4).expr(1, "1 / (V - V)").expr(2, "V");
  // One text for the data, render and export runs below: the commands share the steps that compute
  // the numbers, so their warnings must agree word for word.
  const std::string left_out =
      "FORM.GRF: x expression \"YEAR(D)\": no value for 3 rows, the first "
      "at line 2 (not a date); those rows are left out\n"
      "FORM.GRF: nothing to draw: every row was left out (3 rows: 3 not "
      "a date)\n";
  // Nothing to draw is a warning, not a failure: the header is printed alone and the exit status
  // is 0.
  check({"a bar graph",
         {"data", "FORM.GRF", "--data", "d.csv"},
         {{"FORM.GRF", bar}, {"d.csv", dates}},
         "category,V\n",
         left_out});
  check({"a scatter plot, counted per reason",
         {"data", "FORM.GRF", "--data", "d.csv", "--format", "json"},
         {{"FORM.GRF", scatter}, {"d.csv", "D,V\nx,1\ny,\nz,a\n"}},
         "{\"type\":\"scatter\",\"series\":[{\"expression\":\"V\"}],\"points\":[]}\n",
         "FORM.GRF: x expression \"1 / (V - V)\": no value for 3 rows, the first at line 2 "
         "(division by zero); those rows are left out\n"
         "FORM.GRF: nothing to draw: every row was left out (3 rows: 2 a text that does not "
         "convert to a number, 1 division by zero)\n"});
  check({"--strict",
         {"data", "FORM.GRF", "--data", "d.csv", "--strict"},
         {{"FORM.GRF", bar}, {"d.csv", dates}},
         "",
         "FORM.GRF: x expression \"YEAR(D)\": no value at line 2 (not a date)\n",
         1});

  // The picture and the chart specification are long, so these runs use the sandbox directly and
  // look for the one telling fragment instead of comparing the whole output.
  e2e::Sandbox box;
  box.add(e2e::file("FORM.GRF", bar));
  box.add(e2e::file("d.csv", dates));
  e2e::RunResult render = box.run(
      e2e::kGrf, {"render", "FORM.GRF", "--data", "d.csv", "-o", "-", "--format", "svg"}, "");
  EXPECT_EQ(render.status, 0);
  EXPECT_EQ(render.err, left_out);
  EXPECT_NE(render.out.find(">No data</text>"), std::string::npos) << render.out;
  // With --strict the same table is a failure for render too, and the sandbox is then searched to
  // show that no picture was started under its final name.
  e2e::RunResult strict =
      box.run(e2e::kGrf, {"render", "FORM.GRF", "--data", "d.csv", "-o", "d.svg", "--strict"}, "");
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(box.snapshot().count("d.svg"), 0u);
  e2e::RunResult exported = box.run(e2e::kGrf, {"export", "FORM.GRF", "--data", "d.csv"}, "");
  EXPECT_EQ(exported.status, 0);
  EXPECT_EQ(exported.err, left_out);
  // An export without values still has to be a complete chart, with an empty array in place of the
  // numbers.
  EXPECT_NE(exported.out.find("\"values\": []"), std::string::npos) << exported.out;
}

TEST(GrfData, WritesTheOutputFileOnlyWhenComplete) {
  // The old out.csv tells the outcomes apart: it must be replaced whole on success and keep the
  // word old on any failure.
  const Files before = {{"FORM.GRF", kLine}, {"sales.csv", kSales}, {"out.csv", "old"}};
  Files after = before;
  // Also used below as the text expected on standard output, so that a file and a pipe are held to
  // the same bytes.
  after["out.csv"] = "category,COST\n1,15\n2,20\n10,\n";
  check({"-o replaces the file",
         {"data", "FORM.GRF", "--data", "sales.csv", "-o", "out.csv"},
         before,
         "",
         kCostWarning,
         0,
         after});
  check({"-o - is standard output",
         {"data", "FORM.GRF", "--data", "sales.csv", "-o", "-"},
         before,
         after["out.csv"],
         kCostWarning});
  check({"a ragged row leaves the old file",
         {"data", "FORM.GRF", "--data", "r.csv", "-o", "out.csv"},
         {{"FORM.GRF", kScatter}, {"r.csv", "MONTH,COST,TAX\n1,2,3\n4,5\n"}, {"out.csv", "old"}},
         "",
         "r.csv: line 3: the row has 2 fields, the header 3\n",
         1});
  // The check uses the form's file status kept by prepare_form_data, and runs before the output is
  // opened.
  check({"the form is not overwritten",
         {"data", "FORM.GRF", "--data", "sales.csv", "-o", "FORM.GRF"},
         before,
         "",
         "FORM.GRF: is the form itself, not overwritten\n",
         1});
  // The output is spelled ./sales.csv and the data sales.csv, so comparing the two names as texts
  // would let this through. The message repeats the output path as it was given.
  check({"the data is not overwritten",
         {"data", "FORM.GRF", "--data", "sales.csv", "-o", "./sales.csv"},
         before,
         "",
         "./sales.csv: is the data file itself, not overwritten\n",
         1});
  // The output is opened before the numbers are computed, so a path that cannot be written is
  // reported without the COST warning this table would otherwise give.
  check({"a directory that is not there",
         {"data", "FORM.GRF", "--data", "sales.csv", "-o", "no/out.csv"},
         before,
         "",
         "no/out.csv: cannot create: No such file or directory\n",
         1});
}

TEST(GrfData, ReportsWhatStopsItAndNamesTheCulprit) {
  const Files sales = {{"sales.csv", kSales}};
  // The usual data beside a form of the caller's choice, so that a case below differs from its
  // neighbours in the form alone.
  auto with = [&](const std::string& form) {
    Files f = sales;
    f["FORM.GRF"] = form;
    return f;
  };
  const std::vector<std::string> run = {"data", "FORM.GRF", "--data", "sales.csv"};
  // Positions count characters from 1: in COST + TAXX the unknown name starts at 8. The message
  // lists the columns there are, which makes a misspelling easy to see.
  check({"an unknown column", run, with(Form().type(1).expr(1, "REGION").expr(2, "COST + TAXX")),
         "",
         "FORM.GRF: y1 expression \"COST + TAXX\", at 8: no column named TAXX; the columns are: "
         "REGION, MONTH, COST, TAX, CODE\n",
         1});
  // TAX > has five characters, so position 6 is just past its end, where an operand was still
  // expected.
  check({"a syntax error in the explode expression", run,
         with(Form().type(2).expr(1, "REGION").expr(2, "COST").expr(3, "TAX >")), "",
         "FORM.GRF: explode expression \"TAX >\", at 6: the expression ends too early\n", 1});
  check({"an unknown function in X", run, with(Form().type(4).expr(1, "SQRT(COST)").expr(2, "TAX")),
         "", "FORM.GRF: x expression \"SQRT(COST)\", at 1: unknown function SQRT\n", 1});
  // COST stands in the second Y, but the Ys end at the first empty one. graph_request still passes
  // on the empty slot 1, so there is a y1 that request_lacks can name.
  check({"nothing to draw", run, with(Form().type(3).expr(1, "MONTH").expr(3, "COST")), "",
         "FORM.GRF: has no y1 expression: nothing to draw\n", 1});
  // The same check for a pie, whose slot is called size. prepare_form_data makes it before the
  // data is opened, so the form is named as the culprit whatever state the table is in.
  check({"a pie without size", run, with(Form().type(2).expr(1, "REGION")), "",
         "FORM.GRF: has no size expression: nothing to draw\n", 1});
  check({"not a form", run, with("junk"), "",
         "FORM.GRF: size is 4 bytes, neither 705 nor at least 768\n", 1});
  // The form is sound here, so the message carries the data's name; report_name chooses between
  // the two by the origin of the problem.
  check({"no data file",
         run,
         {{"FORM.GRF", kLine}},
         "",
         "sales.csv: cannot open: No such file or directory\n",
         1});
  check({"an empty data file",
         run,
         {{"FORM.GRF", kLine}, {"sales.csv", ""}},
         "",
         "sales.csv: the file is empty: there is no header row\n",
         1});
  check({"an unterminated quote",
         run,
         {{"FORM.GRF", kLine}, {"sales.csv", "MONTH,COST\n1,2\n\"3,4\n"}},
         "",
         "sales.csv: line 3: a quoted field is not closed\n",
         1});
  check({"--table on a CSV file",
         {"data", "FORM.GRF", "--data", "sales.csv", "--table", "t"},
         with(kLine),
         "",
         "sales.csv: not an SQLite database, so --table and --query do not apply\n",
         1});
}

// A command line that cannot be understood exits with 2, as against 1 for a run that failed, and
// ends with the pointer to --help.
TEST(GrfData, RefusesABadCommandLine) {
  const Files files = {{"FORM.GRF", kLine}, {"sales.csv", kSales}};
  const std::string more = "Run with --help for more information.\n";
  // The complete, valid command with extra arguments appended, so that a refusal can come from the
  // extra arguments alone.
  auto data = [](std::vector<std::string> extra) {
    std::vector<std::string> args = {"data", "FORM.GRF", "--data", "sales.csv"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  check({"--table and --query", data({"--table", "a", "--query", "b"}), files, "",
         "--table excludes --query\n" + more, 2});
  check({"an unknown format", data({"--format", "xml"}), files, "",
         "--format: xml not in {csv,json}\n" + more, 2});
  check({"a long separator", data({"--separator", "ab"}), files, "",
         "--separator: the separator is one character, or \\t\n" + more, 2});
  check({"a quote as separator", data({"--separator", "\""}), files, "",
         "--separator: a quote or line end cannot separate fields\n" + more, 2});
  // Written out in full because the helper above supplies --data itself.
  check({"no data", {"data", "FORM.GRF"}, files, "", "--data is required\n" + more, 2});
}

// One table in every source grf reads. Month is a number in each; COST is 1.5 on line 3.
const std::string kCsvTable = "REGION,MONTH,COST\nNorth,1,10\nSouth,2,1.5\nNorth,1,5.5\nWest,3,2\n";
// The last object has its keys in another order, which shows that values go to columns by key and
// not by position.
const std::string kJsonTable =
    "[{\"REGION\": \"North\", \"MONTH\": 1, \"COST\": 10},\n"
    " {\"REGION\": \"South\", \"MONTH\": 2, \"COST\": 1.5},\n"
    " {\"REGION\": \"North\", \"MONTH\": 1, \"COST\": 5.5},\n"
    " {\"COST\": 2, \"MONTH\": 3, \"REGION\": \"West\"}]\n";
// The empty line between the second and third objects must be skipped, neither ending the table
// nor counting as a row.
const std::string kNdjsonTable =
    "{\"REGION\": \"North\", \"MONTH\": 1, \"COST\": 10}\n"
    "{\"REGION\": \"South\", \"MONTH\": 2, \"COST\": 1.5}\n\n"
    "{\"REGION\": \"North\", \"MONTH\": 1, \"COST\": 5.5}\n"
    "{\"REGION\": \"West\", \"MONTH\": 3, \"COST\": 2}\n";

// The table as DBF; with deleted, a deleted record first; with memo, a memo field.
std::string dbf_table(bool deleted = false, bool memo = false) {
  // The entries are name, type, width and decimals; COST is six wide with one decimal, enough for
  // 10, 1.5, 5.5 and 2.
  std::vector<DbfField> fields = {{"REGION", 'C', 8}, {"MONTH", 'N', 2}, {"COST", 'N', 6, 1}};
  // Added last, so the field numbers 0 to 2 used below hold with or without it. Its content is not
  // written.
  if (memo) fields.push_back({"NOTES", 'M', 10});
  return dbf_bytes(fields, [&](DBFHandle h) {
    const char* regions[] = {"North", "South", "North", "West"};
    const double costs[] = {10, 1.5, 5.5, 2};
    const int months[] = {1, 2, 1, 3};
    int record = 0;
    // A deleted record is still in the file, merely marked. If a reader took it for a row, a
    // category Gone with a COST of 100 would show up in the numbers.
    if (deleted) {
      DBFWriteStringAttribute(h, record, 0, "Gone");
      DBFWriteIntegerAttribute(h, record, 1, 9);
      DBFWriteDoubleAttribute(h, record, 2, 100);
      // The increment after marking moves the four real records to 1 through 4; without a deleted
      // record they start at 0.
      DBFMarkRecordDeleted(h, record++, 1);
    }
    for (int i = 0; i < 4; ++i, ++record) {
      DBFWriteStringAttribute(h, record, 0, regions[i]);
      DBFWriteIntegerAttribute(h, record, 1, months[i]);
      DBFWriteDoubleAttribute(h, record, 2, costs[i]);
    }
  });
}

const std::string kTableBar = Form().type(1).expr(1, "REGION").expr(2, "COST").expr(3, "MONTH * 2");
// North is 10 + 5.5 = 15.5 and 2*1 + 2*1 = 4; South is 1.5 and 4, West 2 and 6. The categories are
// in row order, so a source that delivered its rows in another order would fail as well.
const std::string kTableNumbers = "category,COST,MONTH * 2\nNorth,15.5,4\nSouth,1.5,4\nWest,2,6\n";

TEST(GrfData, EverySourceGivesTheNumbersOfTheSameTableInCsv) {
  const std::string db = database(
      "CREATE TABLE t (REGION TEXT, MONTH INTEGER, COST REAL);"
      "INSERT INTO t VALUES ('North', 1, 10), ('South', 2, 1.5), ('North', 1, 5.5),"
      " ('West', 3, 2);");
  std::string tsv = kCsvTable;
  // Turning every comma into a tab is enough because no value in the table contains a comma.
  for (char& c : tsv) c = c == ',' ? '\t' : c;
  struct Source {
    std::string name, bytes;
    std::vector<std::string> more = {};
  };
  // The names cover upper case, two endings for one format, and compressed files whose format is
  // in the ending before .gz or .zst.
  const Source sources[] = {
      {"t.csv", kCsvTable},
      {"t.TSV", tsv},
      {"t.json", kJsonTable},
      {"t.ndjson", kNdjsonTable},
      {"t.jsonl", kNdjsonTable},
      {"t.dbf", dbf_table(true)},
      {"t.db", db},
      {"t.csv.gz", gzip_bytes(kCsvTable)},
      {"t.tsv.zst", zstd_bytes(tsv)},
      {"t.json.gz", gzip_bytes(kJsonTable)},
      {"t.dbf.zst", zstd_bytes(dbf_table())},
      {"t.db.gz", gzip_bytes(db)},
      // The format named wins over the name.
      {"t.txt", kNdjsonTable, {"--data-format", "ndjson"}},
      {"t.csv", tsv, {"--data-format", "tsv"}},
  };
  for (const Source& s : sources) {
    std::vector<std::string> args = {"data", "FORM.GRF", "--data", s.name};
    args.insert(args.end(), s.more.begin(), s.more.end());
    // The expected err is left empty, so a source that gives the right numbers but warns about a
    // value also fails.
    check({s.name, args, {{"FORM.GRF", kTableBar}, {s.name, s.bytes}}, kTableNumbers});
    // From standard input, told by its bytes alone: TSV and DBF are told by their names,
    // so they are named here.
    std::vector<std::string> piped = {"data", "FORM.GRF", "--data", "-"};
    piped.insert(piped.end(), s.more.begin(), s.more.end());
    // The prefix also matches t.tsv.zst, whose bytes are compressed TSV. The t.csv entry that
    // holds tabs already brings its own --data-format, so the option is not given twice.
    if (s.name.starts_with("t.TSV") || s.name.starts_with("t.tsv")) {
      piped.insert(piped.end(), {"--data-format", "tsv"});
    } else if (s.name.starts_with("t.dbf")) {
      piped.insert(piped.end(), {"--data-format", "dbf"});
    }
    // The sandbox holds the form alone, so the table can come from nowhere but standard input.
    check({s.name + " on standard input",
           piped,
           {{"FORM.GRF", kTableBar}},
           kTableNumbers,
           "",
           0,
           std::nullopt,
           s.bytes});
  }
}

// A zstd frame is read only as its header declares it: its content size, and its checksum
// where it has one, from a file and from standard input alike.
TEST(GrfData, DamagedZstdFramesAreRefused) {
  // This frame carries a checksum, which the altered and the shortened frames below depend on.
  const std::string frame = zstd_bytes(kCsvTable, true);
  std::string bad_sum = frame;
  // In a zstd frame the checksum is the last four bytes, so flipping one bit of the last byte
  // leaves the compressed data as it was and makes just the checksum disagree.
  bad_sum.back() ^= 1;
  const std::string damaged = "the zstd data is damaged: a frame cannot be decoded\n";
  struct Damage {
    std::string name, bytes, err;
  };
  // The table is 62 bytes long, so a declared 200 is too much and a declared 20 too little.
  const Damage damages[] = {
      {"declaring more than it holds", zstd_declaring(frame, 200), damaged},
      // (Its last block empty, libzstd reading in pieces does not compare the sizes.)
      {"of raw blocks declaring more than they hold", zstd_raw_frame(kCsvTable, 200), damaged},
      {"declaring less than it holds", zstd_declaring(frame, 20), damaged},
      {"its checksum altered", bad_sum,
       "the zstd data is damaged: a frame's checksum does not match\n"},
      {"cut short", frame.substr(0, frame.size() - 1), "the zstd data ends too early\n"},
  };
  // A file and standard input must give the same refusal; the messages differ in the name alone,
  // where standard input is shown as a dash.
  for (const Damage& d : damages) {
    check({"a frame " + d.name,
           {"data", "FORM.GRF", "--data", "t.csv.zst"},
           {{"FORM.GRF", kTableBar}, {"t.csv.zst", d.bytes}},
           "",
           "t.csv.zst: " + d.err,
           1});
    check({"a frame " + d.name + " on standard input",
           {"data", "FORM.GRF", "--data", "-"},
           {{"FORM.GRF", kTableBar}},
           "",
           "-: " + d.err,
           1,
           std::nullopt,
           d.bytes});
  }
  // The counterpart of the refusals: a compressed frame with a correct checksum and a raw frame
  // with its true size both read normally, so the failures above come from the damage and not from
  // how the frames are made.
  for (const std::string& whole : {frame, zstd_raw_frame(kCsvTable, kCsvTable.size())}) {
    check({"a frame whole",
           {"data", "FORM.GRF", "--data", "t.csv.zst"},
           {{"FORM.GRF", kTableBar}, {"t.csv.zst", whole}},
           kTableNumbers});
  }
}

TEST(GrfData, NullsAreMissingValuesAndUnreadableSourcesAreRefused) {
  const std::string nulls =
      "[{\"REGION\": \"North\", \"MONTH\": null, \"COST\": 10},\n"
      " {\"MONTH\": 2, \"COST\": 1.5},\n"
      " {\"REGION\": [1, {\"a\": \"b\"}], \"MONTH\": 1, \"COST\": 1e999}]";
  // Object 2 lacks REGION and is left out, so its other values are not counted. The nested value
  // of object 3 becomes its compact JSON text, quoted for CSV, and stands as a category. 1e999 has
  // its own reason, apart from NULL.
  check({"JSON null, an absent key, a nested value and a number beyond a double",
         {"data", "FORM.GRF", "--data", "t.json"},
         {{"FORM.GRF", kTableBar}, {"t.json", nulls}},
         "category,COST,MONTH * 2\nNorth,10,\n\"[1,{\"\"a\"\":\"\"b\"\"}]\",,2\n",
         "FORM.GRF: x expression \"REGION\": no value for 1 row, the first at object 2 (NULL); "
         "that row is left out\n"
         "FORM.GRF: y1 expression \"COST\": no value for 1 row, the first at object 3 (a number "
         "beyond the range of a double)\n"
         "FORM.GRF: y2 expression \"MONTH * 2\": no value for 1 row, the first at object 1 "
         "(NULL)\n"});
  const std::string blanks = dbf_bytes({{"REGION", 'C', 8}, {"COST", 'N', 6, 1}}, [](DBFHandle h) {
    DBFWriteStringAttribute(h, 0, 0, "North");
    DBFWriteNULLAttribute(h, 0, 1);
    DBFWriteStringAttribute(h, 1, 0, "South");
    // Six stars fill the field's width of 6, the usual DBF sign for a number that did not fit.
    // They are written directly because the numeric calls would format a number; the cast is for
    // the library's non-const parameter.
    DBFWriteAttributeDirectly(h, 1, 1, const_cast<char*>("******"));
  });
  // The message counts records from 1, so the record written with index 0 above is record 1.
  check({"DBF blanks and overflow stars are NULL",
         {"data", "FORM.GRF", "--data", "t.dbf", "--strict"},
         {{"FORM.GRF", Form().type(1).expr(1, "REGION").expr(2, "COST")}, {"t.dbf", blanks}},
         "",
         "FORM.GRF: y1 expression \"COST\": no value at record 1 (NULL)\n",
         1});
  // Refused by the column's name as soon as an expression uses it, and as a fault of the data
  // rather than of the form.
  check({"a memo field named",
         {"data", "FORM.GRF", "--data", "t.dbf"},
         {{"FORM.GRF", Form().type(1).expr(1, "REGION").expr(2, "NOTES")},
          {"t.dbf", dbf_table(false, true)}},
         "",
         "t.dbf: column NOTES: memo fields are not read\n",
         1});
  // The same file is fine as long as no expression names the memo field, so an unsupported column
  // does not bar the rest of the table.
  check({"a memo field not named",
         {"data", "FORM.GRF", "--data", "t.dbf"},
         {{"FORM.GRF", kTableBar}, {"t.dbf", dbf_table(false, true)}},
         kTableNumbers});
  // Standard input cannot be gone through twice, so the columns are fixed by the first object.
  // Stopping at the late key avoids numbers that silently lack a column.
  check({"a key first seen late on standard input",
         {"data", "FORM.GRF", "--data", "-"},
         {{"FORM.GRF", kTableBar}},
         "",
         "-: object 2 has the key \"REGION\", which the first object lacks: on standard input "
         "the columns are the first object's keys; name the file to have all its keys read\n",
         1,
         std::nullopt,
         "[{\"MONTH\": 1, \"COST\": 2}, {\"MONTH\": 1, \"COST\": 2, \"REGION\": \"a\"}]"});
  // The same bytes from a file work, because the keys of all objects are gathered first. Object 1
  // then simply has a NULL REGION, and object 2 gives a,2,2.
  check({"a key first seen late in a file",
         {"data", "FORM.GRF", "--data", "t.json"},
         {{"FORM.GRF", kTableBar},
          {"t.json",
           "[{\"MONTH\": 1, \"COST\": 2}, {\"MONTH\": 1, \"COST\": 2, \"REGION\": \"a\"}]"}},
         "category,COST,MONTH * 2\na,2,2\n",
         "FORM.GRF: x expression \"REGION\": no value for 1 row, the first at object 1 (NULL); "
         "that row is left out\n"});
  // Text that starts with a brace is taken as one object per line, so the parser gets the first
  // line alone, which ends inside the array. Hence the closing words about the two layouts that
  // are read.
  check({"the wrong top level",
         {"data", "FORM.GRF", "--data", "t.json"},
         {{"FORM.GRF", kTableBar}, {"t.json", "{\"data\": [\n  {\"REGION\": \"a\"}\n]}\n"}},
         "",
         "t.json: line 1: syntax error while parsing value - unexpected end of input; "
         "expected '[', '{', or a literal; the reader expects an array of objects, or one "
         "object per line\n",
         1});
  struct Refused {
    std::string name, bytes, err;
  };
  // These files are recognised by their first bytes, and each message says what to do instead. The
  // zip literal is turned into a string up to its first NUL, so five bytes are written. The DBF
  // table is cut at 70 bytes, inside its 129-byte header.
  const Refused refused[] = {
      {"t.xlsx", "PK\x03\x04\x14\0\x06\0",
       "is a zip archive (as spreadsheets are), which is not read: save the sheet as CSV, or "
       "unpack the table"},
      {"t.parquet", "PAR1\x15\x04",
       "is a Parquet file, which is not read: export it as CSV or NDJSON"},
      {"t.pdf", "%PDF-1.7\n%", "is a PDF document, not a table: export its table as CSV"},
      {"t.dbf", dbf_table().substr(0, 70), "not a DBF table, or its header is damaged"},
  };
  for (const Refused& r : refused) {
    check({r.name,
           {"data", "FORM.GRF", "--data", r.name},
           {{"FORM.GRF", kTableBar}, {r.name, r.bytes}},
           "",
           r.name + ": " + r.err + "\n",
           1});
  }
  check({"an unknown --data-format",
         {"data", "FORM.GRF", "--data", "t.csv", "--data-format", "xml"},
         {{"FORM.GRF", kTableBar}, {"t.csv", kCsvTable}},
         "",
         "--data-format: xml not in {csv,tsv,json,ndjson,dbf,sqlite}\nRun with --help for more "
         "information.\n",
         2});
}

// A DBF header that does not hold is a damaged table, whether a .dbf name or --data-format
// says DBF, from a file or standard input: never records read from inside the header,
// never text. A record count is the header's unsigned number.
TEST(GrfData, RefusesADbfWhoseHeaderDoesNotHold) {
  const std::string table = dbf_table();
  // Bytes 8 and 9 hold the header length, low byte first: 32 fixed bytes, 32 for each of the 3
  // fields and 1 terminator make 129. The edits below patch these offsets, so the test stops here
  // if the layout is not as assumed.
  ASSERT_EQ(static_cast<unsigned char>(table[8]) | table[9] << 8, 32 + 32 * 3 + 1);
  // Overwrites bytes in place, so the file keeps its length and just the patched header field
  // stops agreeing with the rest.
  auto with = [&](std::size_t at, std::string bytes) {
    std::string t = table;
    t.replace(at, bytes.size(), bytes);
    return t;
  };
  // Pairs a table with a false header length with the message it must give. The braces build a
  // string of exactly two bytes, low then high: 128 becomes 80 00. Parentheses would mean a count
  // and a fill character.
  auto header_length = [&](int n) {
    return std::pair{with(8, std::string{static_cast<char>(n & 0xff), static_cast<char>(n >> 8)}),
                     "the header says it is " + std::to_string(n) +
                         " bytes long, less than its 3 fields take (129): it is damaged"};
  };
  // Bytes 4 to 7 are the record count, low byte first. The caller passes the four bytes and the
  // number they must be reported as.
  auto counting = [&](std::string count, const std::string& shown) {
    return std::pair{with(4, std::move(count)),
                     "the header counts " + shown +
                         " records, more than the file holds: it is damaged or cut short"};
  };
  // 128 is one byte short; 97 = 32 + 2*32 + 1 would suit two fields and 65 one; 32 is the fixed
  // part alone and 16 not even that. The counts have their top bit set, so a signed reading would
  // make them negative instead of 2147483648 and 4294967295. The last entry is plain CSV under a
  // DBF name.
  const std::pair<std::string, std::string> damaged[] = {
      header_length(128),
      header_length(97),
      header_length(65),
      header_length(32),
      header_length(16),
      counting(std::string("\0\0\0\x80", 4), "2147483648"),
      counting("\xff\xff\xff\xff", "4294967295"),
      {"REGION,COST\nNorth,1\n", "not a DBF table, or its header is damaged"},
  };
  for (const auto& [bytes, why] : damaged) {
    check({"t.dbf: " + why,
           {"data", "FORM.GRF", "--data", "t.dbf"},
           {{"FORM.GRF", kTableBar}, {"t.dbf", bytes}},
           "",
           "t.dbf: " + why + "\n",
           1});
    // The same bytes from standard input, where the option says DBF in place of the file name.
    check({"--data-format dbf: " + why,
           {"data", "FORM.GRF", "--data", "-", "--data-format", "dbf"},
           {{"FORM.GRF", kTableBar}},
           "",
           "-: " + why + "\n",
           1,
           std::nullopt,
           bytes});
  }
}

TEST(GrfData, RenderAndExportTakeEverySource) {
  e2e::Sandbox box;
  box.add(e2e::file("FORM.GRF", kTableBar));
  box.add(e2e::file("t.csv", kCsvTable));
  box.add(e2e::file("t.dbf", dbf_table(true)));
  box.add(e2e::file("t.json", kJsonTable));
  box.add(e2e::file("t.ndjson.gz", gzip_bytes(kNdjsonTable)));
  // The result from the CSV table serves as the reference, so neither the picture nor the chart
  // has to be written out here.
  for (const char* command : {"render", "export"}) {
    std::vector<std::string> args = {command, "FORM.GRF", "--data", "t.csv", "-o", "-"};
    if (std::string(command) == "render") args.insert(args.end(), {"--format", "svg"});
    e2e::RunResult csv = box.run(e2e::kGrf, args, "");
    ASSERT_EQ(csv.status, 0) << csv.err;
    for (const char* data : {"t.dbf", "t.json", "t.ndjson.gz"}) {
      // Index 3 is the file name after --data; everything else in the command line stays as it was
      // for the CSV run.
      args[3] = data;
      e2e::RunResult other = box.run(e2e::kGrf, args, "");
      EXPECT_EQ(other.status, 0) << command << " " << data << ": " << other.err;
      // The picture names its data.
      std::string out = other.out;
      // The text " over " is six characters long, so the name starts at at + 6. Where the output
      // does not name its data, nothing is replaced and the comparison is of the output as it is.
      if (std::size_t at = out.find(std::string(" over ") + data); at != std::string::npos) {
        out.replace(at + 6, std::strlen(data), "t.csv");
      }
      EXPECT_EQ(out, csv.out) << command << " " << data;
    }
  }
  // Vega reads a JSON array by its name; not a DBF table or a compressed one.
  e2e::RunResult json =
      box.run(e2e::kGrf, {"export", "FORM.GRF", "--data", "t.json", "--transforms"}, "");
  EXPECT_EQ(json.status, 0) << json.err;
  // With --transforms the chart refers to the file instead of holding the numbers, so the address
  // and the format have to be right for Vega to load it.
  EXPECT_NE(json.out.find("\"url\": \"t.json\",\n    \"format\": {\n      \"type\": \"json\""),
            std::string::npos)
      << json.out;
  // The first object is fine and the second has true for COST, so the fault lies in a value and is
  // found by looking at the data, with the object's number in the message.
  box.add(e2e::file("flags.json",
                    "[{\"REGION\": \"a\", \"COST\": 1, \"MONTH\": 1},\n"
                    " {\"REGION\": \"b\", \"COST\": true, \"MONTH\": 1}]"));
  box.add(e2e::file("t.ndjson", kNdjsonTable));
  // With --transforms Vega reads the data itself, so a source that grf can read may still be
  // refused. Each message gives the reason and names --inline, which embeds the computed numbers.
  const std::pair<std::string, std::string> refused[] = {
      {"flags.json",
       "flags.json: object 2: COST holds a logical, which Vega reads as a text; give "
       "--inline to embed the numbers instead\n"},
      {"t.ndjson",
       "t.ndjson: --transforms: Vega reads a JSON array, not one object per line; "
       "give --inline to embed the numbers instead\n"},
      {"t.dbf",
       "t.dbf: --transforms: Vega cannot read a DBF table; give --inline to embed the "
       "numbers instead\n"},
      {"t.ndjson.gz",
       "t.ndjson.gz: --transforms: Vega cannot read a compressed table; give "
       "--inline to embed the numbers instead\n"},
  };
  for (const auto& [data, err] : refused) {
    e2e::RunResult r =
        box.run(e2e::kGrf, {"export", "FORM.GRF", "--data", data, "--transforms"}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, err);
    // The refusal comes before any output, so a reader of the pipe does not receive part of a
    // chart.
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace

// MEDIAN: the middle value of a category's values, of an even count the two middle ones
// halved with one rounding, a gap for none; in a pie, Other the median of all its slices'
// values; the same from a CSV file and an SQLite table.
TEST(GrfData, MedianIsTheMiddleValueOfACategory) {
  const std::string csv = "G,V\na,1\na,10\nb,0.1\na,3\nb,0.2\nc,1e308\nc,1.7e308\nd,x\nb,NULL\n";
  const std::string db = database(
      "CREATE TABLE t (G TEXT, V REAL);"
      "INSERT INTO t VALUES ('a', 1), ('a', 10), ('b', 0.1), ('a', 3), ('b', 0.2), "
      "('c', 1e308), ('c', 1.7e308), ('d', NULL), ('b', NULL);");
  // The second series computes with the median, which separates a category that has no values from
  // one whose result cannot be represented.
  const std::string bar = Form().type(1).expr(1, "G").expr(2, "MEDIAN(V)").expr(3, "MEDIAN(V) * 2");
  const std::string out =
      "category,MEDIAN(V),MEDIAN(V) * 2\na,3,6\nb,0.15000000000000002,0.30000000000000004\n"
      "c,1.35e+308,\nd,,\n";
  // Just c is counted: its median exists, but twice 1.35e308 is not finite. d is empty too, but
  // for lack of values, and the warning about rows has already covered that.
  const std::string gap =
      "FORM.GRF: y2 expression \"MEDIAN(V) * 2\": no value for 1 category, the first \"c\" "
      "(not a finite number); that is a gap\n";
  check({"from a CSV file",
         {"data", "FORM.GRF", "--data", "t.csv"},
         {{"FORM.GRF", bar}, {"t.csv", csv}},
         out,
         "FORM.GRF: y1 expression \"MEDIAN(V)\": no value for 2 rows, the first at line 9 " +
             kNotNumber + "\n" +
             "FORM.GRF: y2 expression \"MEDIAN(V) * 2\": no value for 2 rows, "
             "the first at line 9 " +
             kNotNumber + "\n" + gap});
  check({"from an SQLite table",
         {"data", "FORM.GRF", "--data", "t.db"},
         {{"FORM.GRF", bar}, {"t.db", db}},
         out,
         "FORM.GRF: y1 expression \"MEDIAN(V)\": no value for 2 rows, the first at row 8 (NULL)\n"
         "FORM.GRF: y2 expression \"MEDIAN(V) * 2\": no value for 2 rows, the first at row 8 "
         "(NULL)\n" +
             gap});
  // Twelve slices: s1..s9 of one value each stay; s10 (1, 2, 3) and s11 (10, 20) make Other,
  // the median of 1, 2, 3, 10, 20 (the sum of their medians would be 17).
  std::string slices = "G,V\n";
  for (int i = 1; i <= 9; ++i)
    slices += "s" + std::to_string(i) + "," + std::to_string(100 + i) + "\n";
  // The rows of the two small slices are mixed, so their values have to be gathered by slice and
  // then put together for Other. Their medians are 2 and 15, the smallest of the eleven.
  slices += "s10,1\ns10,2\ns11,10\ns10,3\ns11,20\n";
  std::string pie_out = "slice,size,exploded\n";
  // The sizes are 101 to 109, so those above 104 are exploded, which is i from 5 on. The explode
  // expression is also taken over the joined values for Other: 3 > 104 is false.
  for (int i = 1; i <= 9; ++i)
    pie_out +=
        "s" + std::to_string(i) + "," + std::to_string(100 + i) + "," + (i > 4 ? "1" : "0") + "\n";
  pie_out += "Other,3,0\n";
  check({"a pie of medians, exploded by one",
         {"data", "FORM.GRF", "--data", "s.csv"},
         {{"FORM.GRF", Form().type(2).expr(1, "G").expr(2, "MEDIAN(V)").expr(3, "MEDIAN(V) > 104")},
          {"s.csv", slices}},
         pie_out});
}

// Aggregates and NULL: means, counts and shares by category, filtered series that --strict
// accepts, the gaps a warning counts by category, and the roles that take no aggregate.
TEST(GrfData, AggregatesCountAverageAndFilter) {
  // Month 1: -2, 10 and -4, one rainy row of three; month 2: 12 and a blank, one of two.
  const std::string weather =
      "MONTH,CITY,TEMP,WEATHER\n1,Oslo,-2,snow\n1,Rome,10,rain\n1,Oslo,-4,sun\n2,Rome,12,sun\n"
      "2,Oslo,,rain\n";
  // Puts the form beside the weather table, which all but the last case of this test share.
  auto with = [&](const std::string& form) {
    return Files{{"FORM.GRF", form}, {"w.csv", weather}};
  };
  const std::vector<std::string> run = {"data", "FORM.GRF", "--data", "w.csv"};
  auto strict = [&](std::vector<std::string> more) {
    std::vector<std::string> args = run;
    args.push_back("--strict");
    args.insert(args.end(), more.begin(), more.end());
    return args;
  };
  // Starts with a space because it is appended right after the colon that follows the quoted
  // expression.
  const std::string blank_row = " no value for 1 row, the first at line 6 " + kNotNumber + "\n";
  // Month 1 averages (-2 + 10 - 4) / 3 = 1.33. In month 2 the blank is left out of the mean, 12 /
  // 1, but its row counts for COUNT(*), so the rainy share is 100 * 1 / 2 = 50.
  check({"mean, count and share of rainy rows by month", run,
         with(Form()
                  .type(1)
                  .expr(1, "MONTH")
                  .expr(2, "AVG(TEMP)")
                  .expr(3, "COUNT(*)")
                  .expr(4, "100*SUM(WEATHER='rain')/COUNT(*)")),
         "category,AVG(TEMP),COUNT(*),100*SUM(WEATHER='rain')/COUNT(*)\n"
         "1,1.3333333333333333,3,33.333333333333336\n2,12,2,50\n",
         "FORM.GRF: y1 expression \"AVG(TEMP)\":" + blank_row});
  check(
      {"a series filtered by NULL passes --strict; COUNT counts every value, a blank too",
       strict({"--format", "json"}),
       with(Form()
                .type(3)
                .expr(1, "MONTH")
                .expr(2, "IIF(CITY = 'Rome', TEMP, NULL)")
                .expr(3, "COUNT(TEMP)")),
       "{\"type\":\"line\",\"category_kind\":\"number\",\"categories\":[1,2],\"series\":[{"
       "\"expression\":\"IIF(CITY = 'Rome', "
       "TEMP, NULL)\",\"values\":[10,12]},{\"expression\":\"COUNT(TEMP)\",\"values\":[3,2]}]}\n"});
  // TEMP / (MONTH - 1): month 1 divides by zero in every row, month 2's blank is a text
  // the division cannot take: COUNT leaves those rows out of its count and of the warnings,
  // as it leaves out a NULL (Rome's rows).
  check({"COUNT of an argument that cannot be computed counts nothing and warns of nothing",
         strict({}),
         with(Form()
                  .type(1)
                  .expr(1, "MONTH")
                  .expr(2, "COUNT(TEMP / (MONTH - 1))")
                  .expr(3, "COUNT(IIF(CITY = 'Rome', NULL, TEMP))")),
         "category,COUNT(TEMP / (MONTH - 1)),\"COUNT(IIF(CITY = 'Rome', NULL, "
         "TEMP))\"\n1,0,2\n2,1,1\n"});
  check(
      {"--strict stops at a row an aggregate has no value for", strict({}),
       with(Form().type(3).expr(1, "MONTH").expr(2, "MAX(TEMP) - MIN(TEMP)")), "",
       "FORM.GRF: y1 expression \"MAX(TEMP) - MIN(TEMP)\": no value at line 6 " + kNotNumber + "\n",
       1});
  // Oslo has no row above 5: a division by zero, counted as a category.
  check({"a ratio of sums, and a category it cannot be computed for", run,
         with(Form().type(5).expr(1, "CITY").expr(2, "SUM(TEMP) / SUM(TEMP > 5)")),
         "category,SUM(TEMP) / SUM(TEMP > 5)\nOslo,\nRome,11\n",
         "FORM.GRF: y1 expression \"SUM(TEMP) / SUM(TEMP > 5)\":" + blank_row +
             "FORM.GRF: y1 expression \"SUM(TEMP) / SUM(TEMP > 5)\": no value for 1 category, the "
             "first \"Oslo\" (division by zero); that is a gap\n"});
  // Oslo averages (-2 - 4) / 2 = -3 and is not exploded; Rome averages 11 and is. COUNT(*) takes
  // no argument that could fail, so the blank is reported for the explode expression alone.
  check({"a pie of counts, exploded by an aggregate", run,
         with(Form().type(2).expr(1, "CITY").expr(2, "COUNT(*)").expr(3, "AVG(TEMP) > 0")),
         "slice,size,exploded\nOslo,3,0\nRome,2,1\n",
         "FORM.GRF: explode expression \"AVG(TEMP) > 0\":" + blank_row});
  check({"an aggregate in X", run, with(Form().type(1).expr(1, "SUM(TEMP)").expr(2, "TEMP")), "",
         "FORM.GRF: x expression \"SUM(TEMP)\", at 1: the x expression takes no aggregate\n", 1});
  // A scatter graph makes a point of each row, so there is no category for an aggregate to work
  // over.
  check({"an aggregate in a scatter graph", run,
         with(Form().type(4).expr(1, "MONTH").expr(2, "AVG(TEMP)")), "",
         "FORM.GRF: y1 expression \"AVG(TEMP)\", at 1: the y1 expression of a scatter graph takes "
         "no aggregate\n",
         1});
  // TEMP has a value per row and COUNT(*) one per category, so the sum would have no single TEMP
  // to use; the position given is that of the bare column.
  check({"a column outside the aggregates", run,
         with(Form().type(3).expr(1, "MONTH").expr(2, "TEMP + COUNT(*)")), "",
         "FORM.GRF: y1 expression \"TEMP + COUNT(*)\", at 1: not inside an aggregate: with an "
         "aggregate in the expression, every column must stand inside one\n",
         1});
  // The position is that of the inner function: SUM and its parenthesis take four characters, so
  // MAX starts at 5.
  check({"aggregates do not nest", run,
         with(Form().type(3).expr(1, "MONTH").expr(2, "SUM(MAX(TEMP))")), "",
         "FORM.GRF: y1 expression \"SUM(MAX(TEMP))\", at 5: MAX inside SUM: aggregates do not "
         "nest\n",
         1});
  // Backquotes make NULL the column, giving 10 and 20, while the bare word is the missing value.
  // The second series is therefore all gaps, which --strict accepts because the expression itself
  // asks for them.
  check({"a column named NULL is written in backquotes",
         {"data", "FORM.GRF", "--data", "n.csv", "--strict"},
         {{"FORM.GRF", Form().type(1).expr(1, "K").expr(2, "`NULL` * 10").expr(3, "null")},
          {"n.csv", "K,NULL\na,1\nb,2\n"}},
         "category,`NULL` * 10,null\na,10,\nb,20,\n"});
}

// CSV to a terminal shows a table's control bytes escaped; to a pipe or a file they stay as
// they are. The terminal is script's, which ends its lines with CR LF.
TEST(GrfData, ControlBytesAreEscapedOnATerminalOnly) {
  e2e::Sandbox box;
  // ESC and BEL around a title sequence, a carriage return, the single byte 9b and the three bytes
  // of U+202E, so the escaping is tried on ASCII controls, a stray high byte and a well-formed
  // character that changes the text's direction.
  const std::string raw = "\x1b]0;t\x07\r\x9b\xE2\x80\xAE";
  box.add(e2e::file("FORM.GRF", Form().type(1).expr(1, "G").expr(2, "SUM(T)")));
  box.add(e2e::file("t.csv", "G,T\n\"a" + raw + "\",1\nb,2\n"));
  // Script runs grf with a terminal as its standard output, which is what isatty in write_data
  // looks for. There the field is printed without quotes: once escaped it holds no carriage
  // return. Through the pipe the raw carriage return is still in the field, so it is quoted.
  const struct {
    std::vector<std::string> args;
    std::string binary, out;
  } cases[] = {
      {{"-qec", e2e::kGrf + " data FORM.GRF --data t.csv", "/dev/null"},
       "/usr/bin/script",
       "category,SUM(T)\r\na\\x1b]0;t\\x07\\x0d\\x9b\\xe2\\x80\\xae,1\r\nb,2\r\n"},
      {{"data", "FORM.GRF", "--data", "t.csv"},
       e2e::kGrf,
       "category,SUM(T)\n\"a" + raw + "\",1\nb,2\n"},
  };
  for (const auto& c : cases) {
    // Standard input is /dev/null, so neither script nor grf waits for a user to type.
    e2e::RunResult r = box.run(c.binary, c.args, "", {.stdin_kind = e2e::Stdin::kDevNull});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << c.binary;
  }
  // With -o to a file, write_data does not pass display_name to the writer, so a later program
  // reading the file gets the table's own bytes.
  e2e::RunResult to_file =
      box.run(e2e::kGrf, {"data", "FORM.GRF", "--data", "t.csv", "-o", "n.csv"}, "");
  EXPECT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(box.snapshot()["n.csv"], "category,SUM(T)\n\"a" + raw + "\",1\nb,2\n");
}
