// grf computing a graph's numbers on a PostgreSQL server as one query, against servers
// this binary starts: every operator, function, aggregate and date form over a table of
// random values, NULLs and texts that do and do not convert, the server's numbers equal to
// those of every row read; what --push-down always refuses; grf sql; and a table spread
// over two shard servers through postgres_fdw giving the same numbers, its grouping sent
// to the shards.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "io/utf8.h"
#include "tests/e2e.h"
#include "tests/postgres_server.h"

namespace {

using e2e::Form;

// The binary's server, by the names its tests use.
e2e::PostgresServer*& server = e2e::test_server;

void sql(const std::string& statements) {
  std::string error;
  ASSERT_TRUE(server->exec(statements, error)) << statements.substr(0, 200) << ": " << error;
}

e2e::RunResult run(const std::vector<std::string>& args, const std::string& form) {
  e2e::Sandbox box;
  box.add(e2e::file("FORM.GRF", form));
  return box.run(e2e::kGrf, args, "", {});
}

// A table of random values: texts that convert and do not, numbers of every size, NULLs,
// logicals and dates, each column a type the server has.
void make_random_table(const std::string& name, int rows, unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&](const std::vector<std::string>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
  };
  const std::vector<std::string> groups = {"'North'", "'South'", "'East'", "'Zürich'",
                                           "NULL",    "'north'", "'a b'"};
  const std::vector<std::string> ints = {
      "0", "1", "-3", "7", "42", "NULL", "9007199254740991", "-9007199254740991", "100", "2", "5"};
  const std::vector<std::string> floats = {
      "0.1",        "-2.5", "1e300",      "-1e300", "1.7976931348623157e308",
      "1e-310",     "'-0'", "NULL",       "3.25",   "'NaN'",
      "'Infinity'", "0.3",  "123456.789", "2e-5"};
  const std::vector<std::string> numerics = {"0.1", "1e400", "'NaN'",  "2.50",
                                             "-7",  "NULL",  "1e-400", "12345678901234567890.5"};
  const std::vector<std::string> texts = {
      "' 7 '",       "'1e-400'", "'1e400'",  "'0x10'",  "'inf'",    "'NaN'", "'1.'",
      "'.5'",        "'-'",      "''",       "'abc'",   "'T'",      "'yes'", "'2.5e3'",
      "E'\\t-4\\t'", "NULL",     "'+.5e-3'", "'1e-07'", "'Zürich'", "'10'",  "'1,5'"};
  const std::vector<std::string> dates = {"'2024-02-29'", "'2023-12-31'", "'2024-01-05'", "'xyz'",
                                          "NULL",         "'2000-01-01'", "'1999-12-31'"};
  const std::vector<std::string> days = {"'2024-02-29'", "'2023-12-31'", "'2024-01-05'", "NULL",
                                         "'0001-01-01'", "'9999-12-31'", "'2000-01-01'"};
  const std::vector<std::string> logicals = {"true", "false", "NULL"};
  std::string statements = "DROP TABLE IF EXISTS " + name + "; CREATE TABLE " + name +
                           " (id int, g text, i bigint, f float8, nm numeric, t text, b boolean, "
                           "d text, dt date, r real);";
  for (int id = 1; id <= rows; ++id) {
    statements += "INSERT INTO " + name + " VALUES (" + std::to_string(id) + "," + pick(groups) +
                  "," + pick(ints) + "," + pick(floats) + "," + pick(numerics) + "," + pick(texts) +
                  "," + pick(logicals) + "," + pick(dates) + "," + pick(days) + "," +
                  (id % 5 == 0 ? "NULL" : std::to_string(id % 7) + ".1") + ");";
  }
  sql(statements);
}

std::vector<std::string> fields_of(const std::string& text) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : text) {
    if (c == ',' || c == '\n') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  fields.push_back(field);
  return fields;
}

// Whether two outputs are the same, numbers that are not whole within 1e-12 of each other.
bool same_numbers(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::vector<std::string> x = fields_of(a), y = fields_of(b);
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i] == y[i]) continue;
    char* end_x = nullptr;
    char* end_y = nullptr;
    double p = std::strtod(x[i].c_str(), &end_x), q = std::strtod(y[i].c_str(), &end_y);
    if (x[i].empty() || y[i].empty() || *end_x || *end_y) return false;
    if (std::fabs(p - q) > 1e-12 * std::max(std::fabs(p), std::fabs(q))) return false;
  }
  return true;
}

// The streaming run's warnings as the server's groups give them: without the row.
std::string without_rows(std::string err) {
  for (std::size_t at; (at = err.find(", the first at row ")) != std::string::npos;) {
    std::size_t end = err.find(" (", at);
    err.erase(at, end - at);
  }
  return err;
}

struct Graph {
  std::string what;
  std::string form;
  // Whether every row of the table is computed exactly by the server (so that --push-down
  // always gives the numbers), or some need grf.
  bool exact = true;
};

Graph bar(const std::string& x, const std::string& y, bool exact = true) {
  return {x + " / " + y, Form().type(1).expr(1, x).expr(2, y), exact};
}

// Each operator, function, aggregate and date form, and each way of grouping.
const std::vector<Graph>& graphs() {
  static const std::vector<Graph> g = {
      // Columns of each type, as X and as Y.
      bar("G", "I"),
      bar("G", "F"),
      bar("G", "NM"),
      bar("G", "T"),
      bar("G", "B"),
      bar("G", "R"),
      bar("I", "1"),
      bar("T", "1"),
      bar("B", "I"),
      bar("NM", "1"),
      bar("F", "1"),
      bar("DT", "I"),
      bar("D", "1"),
      // Operators.
      bar("G", "I + F"),
      bar("G", "F - I"),
      bar("G", "I * 3 - F * 0.5", false),
      bar("G", "I * F", false),
      bar("G", "F / I", false),
      // Quarters of integers near 2^53 that cancel: too few digits would be left.
      bar("G", "I / 4", false),
      bar("G", "I % 3"),
      bar("G", "F % 2", false),
      bar("G", "I ^ 2", false),
      bar("G", "2 ^ 0.5 + R ^ 2"),
      bar("G", "-F"),
      bar("G", "+T"),
      bar("G", "NOT B"),
      bar("G", "B AND I > 2"),
      bar("G", "B OR T"),
      bar("G", "T = 7"),
      bar("G", "T < 'b'"),
      bar("G", "T >= 1"),
      bar("G", "G <> 'North'"),
      bar("G", "I <= F"),
      bar("G", "T + G"),
      bar("G", "T + I + T"),
      bar("G + '-' + T", "1"),
      bar("G + I", "1"),
      bar("G", "NULL + I"),
      // Functions.
      bar("UPPER(G)", "1"),
      bar("LOWER(T)", "1"),
      bar("TRIM(T)", "1"),
      bar("G", "LEN(T)"),
      bar("LEFT(G, 2)", "1", false),
      bar("RIGHT(T, 2)", "1", false),
      bar("SUBSTR(T, 2, 1)", "1", false),
      bar("SUBSTR(T, -1)", "1", false),
      bar("STR(I)", "1"),
      bar("G", "VAL(T)"),
      bar("G", "ABS(F)"),
      bar("INT(F / 1e299)", "1", false),
      bar("G", "ROUND(T)"),
      bar("ROUND(R, 1)", "1"),
      bar("ROUND(I, -1)", "1"),
      bar("G", "MIN(I, F)"),
      bar("G", "MAX(T, 3)"),
      bar("G", "IIF(B, I, NULL)", false),
      bar("IIF(T, 'yes', G)", "1"),
      // Dates.
      bar("YEAR(DT)", "1"),
      bar("MONTH(D)", "1"),
      bar("DAY(DT)", "I"),
      bar("QUARTER(DT)", "1"),
      bar("WEEKDAY(D)", "1"),
      bar("WEEK(DT)", "1"),
      bar("HOUR(DT)", "1"),
      bar("G", "DAYS(DT)"),
      bar("DATE(D)", "1"),
      bar("YEAR(T)", "1", false),
      // Aggregates.
      bar("G", "SUM(F)"),
      bar("G", "AVG(I)"),
      bar("G", "MIN(F)"),
      bar("G", "MAX(T)"),
      bar("G", "COUNT(T)"),
      bar("G", "COUNT(*)"),
      bar("G", "100 * SUM(B) / COUNT(*)"),
      bar("G", "SUM(I) / SUM(R)"),
      bar("G", "AVG(DAYS(DT))"),
      bar("DT", "MAX(NM) - MIN(NM)"),
      // Several series, line and step graphs, pies.
      {"line", Form().type(3).expr(1, "I").expr(2, "F").expr(3, "COUNT(T)").expr(4, "R"), false},
      {"step", Form().type(5).expr(1, "DT").expr(2, "I").expr(3, "SUM(F)")},
      {"pie", Form().type(2).expr(1, "G").expr(2, "I").expr(3, "B")},
      {"pie of many slices", Form().type(2).expr(1, "ID % 13").expr(2, "ID")},
      {"pie by aggregates", Form().type(2).expr(1, "T").expr(2, "COUNT(*)").expr(3, "SUM(I) > 10")},
  };
  return g;
}

// The graph over the table, and over a query of it in the order by, the same pushed down
// as streamed: with a query the first reason is the first row's (a table's rows have no
// order). Unless the graph is exact, always may refuse (auto then reads every row).
void expect_pushed_as_streamed(const std::string& table, const std::string& by, const Graph& g) {
  SCOPED_TRACE(g.what);
  for (bool whole : {false, true}) {
    SCOPED_TRACE(whole ? "table" : "query");
    std::vector<std::string> args = {"data", "FORM.GRF", "--data", server->url()};
    if (whole) {
      args.insert(args.end(), {"--table", table});
    } else {
      args.insert(args.end(), {"--query", "SELECT * FROM " + table + " ORDER BY " + by});
    }
    args.insert(args.end(), {"--format", "csv", "--push-down", "never"});
    e2e::RunResult rows = run(args, g.form);
    args.back() = "auto";
    e2e::RunResult pushed = run(args, g.form);
    EXPECT_EQ(pushed.status, rows.status);
    EXPECT_TRUE(same_numbers(pushed.out, rows.out)) << pushed.out << "\n---\n" << rows.out;
    args.back() = "always";
    e2e::RunResult always = run(args, g.form);
    bool refused = always.err.find("arithmetic the server cannot do exactly") != std::string::npos;
    if (g.exact || !refused) {
      EXPECT_EQ(always.status, rows.status) << always.err;
      EXPECT_EQ(always.out, pushed.out);
      EXPECT_EQ(always.err, pushed.err);
      if (!whole) {
        EXPECT_EQ(pushed.err, without_rows(rows.err));
      }
    } else {
      EXPECT_EQ(always.status, 1);
      EXPECT_EQ(always.out, "");
      EXPECT_EQ(pushed.err, rows.err);
      EXPECT_EQ(pushed.out, rows.out);
    }
  }
}

// A MEDIAN: a category's group gives its two middle values, whose middle grf takes as it
// does of every row, so the numbers pushed down are those of every row to the last digit;
// a pie's Other is the middle of all its slices' values, which no group gives: auto reads
// every row, always refuses naming the expression.
TEST(GrfPushDown, AMedianIsTheMedianOfEveryRow) {
  NEED_SERVER();
  make_random_table("m", 300, 20270104);
  const Graph graphs[] = {
      bar("G", "MEDIAN(F)"),
      bar("G", "MEDIAN(I) + COUNT(*)"),
      {"two medians", Form().type(1).expr(1, "G").expr(2, "MEDIAN(ID)").expr(3, "MEDIAN(T)")},
      {"pie", Form().type(2).expr(1, "ID % 13").expr(2, "MEDIAN(ID)")}};
  for (const Graph& g : graphs) {
    SCOPED_TRACE(g.what);
    const bool pie = g.what == "pie";
    if (!pie) expect_pushed_as_streamed("m", "id", g);
    std::vector<std::string> args = {"data",    "FORM.GRF", "--data",      server->url(),
                                     "--table", "m",        "--push-down", "never"};
    e2e::RunResult rows = run(args, g.form);
    EXPECT_EQ(rows.status, 0) << rows.err;
    for (const char* mode : {"auto", "always"}) {
      args.back() = mode;
      e2e::RunResult pushed = run(args, g.form);
      if (pie && std::string(mode) == "always") {
        EXPECT_EQ(pushed.status, 1);
        EXPECT_EQ(pushed.out, "");
        EXPECT_NE(pushed.err.find("MEDIAN(ID)\": a pie's MEDIAN"), std::string::npos) << pushed.err;
        continue;
      }
      EXPECT_EQ(pushed.status, 0) << mode << ": " << pushed.err;
      EXPECT_EQ(pushed.out, rows.out) << mode;
      if (pie) {
        EXPECT_EQ(pushed.err, rows.err) << mode;
      }
    }
  }
}

TEST(GrfPushDown, TheServersNumbersAreThoseOfEveryRow) {
  NEED_SERVER();
  make_random_table("r", 400, 20261225);
  for (const Graph& g : graphs()) expect_pushed_as_streamed("r", "id", g);
}

// Rows whose categories and slices come out of order, in a table and by a query's ORDER
// BY: texts in byte order or as they appear, numbers, dates and times of several
// spellings (of one instant, a date-time type's too), more
// than ten slices with ties at the cut, Other exploded by one of its slices, Other beyond
// the range of a double, a slice of its own named Other. Integers and logicals, so that
// the server's sums, ties and thresholds are grf's.
void make_order_table() {
  sql("DROP TABLE IF EXISTS ordered; CREATE TABLE ordered (id int, g text, n int, e boolean, "
      "f float8, t text, dd text, dm text, tm text, ts timestamp); INSERT INTO ordered VALUES "
      "(1, 'm', 100, false, 1.5e308, '10', '2024-01-05', '2024-01-05', '2024-01-05 10:00', "
      "'2024-01-05 10:00'),"
      "(2, 'Other', 90, false, 1.5e308, '9', '2023-12-31', 'Jan 5 2024', '2024-01-05T10:00:00', "
      "'2023-12-31 23:59:59.999999'),"
      "(3, 'k', 80, false, 1.5e308, ' 2', '2024-02-29', '2024-02-29', '2024-01-05 9:30', "
      "'2024-01-05 09:30'),"
      "(4, 'B', 70, false, 1.5e308, '2.0', ' 2024-01-05', '2023-12-31', '2024-01-05', "
      "'2024-01-05'),"
      "(5, 'a', 60, false, 1.5e308, '-0', '2000-01-01', '2000-01-01', '2024-01-05 09:30:00.25', "
      "'2024-01-05 09:30:00.25'),"
      "(6, 'é', 50, false, 1.5e308, '1e-5', '1999-12-31', '1999-12-31', "
      "'2023-12-31T23:59:59.9999999991', '2024-02-29'),"
      "(7, 'c', 40, false, 1.5e308, '0.00001', '2024-01-05 ', '2024-01-05', "
      "'2023-12-31T23:59:59.9999999999', '2024-01-05 10:00'),"
      "(8, 'd', 30, false, 1.5e308, '3', '2024-01-06', '2024-01-06', ' 2024-01-04 23:00 ', "
      "'2024-01-04 23:00'),"
      "(9, 'j', 20, false, 1.5e308, '10', '2024-01-05', '2024-01-05', '2024-01-05T 10:00', "
      "'2000-01-01'),"
      "(10, 'h', 20, false, 1e308, 'x', '2024-01-07', '2024-01-07', '2024-02-29 00:00', "
      "'2024-02-29'),"
      "(11, 'i', 10, NULL, 0.5e308, '11', '2024-01-08', '2024-01-08', '2024-01-08', NULL),"
      "(12, 'i', 10, false, 0.5e308, '-4', '2024-01-08', '2024-01-08', '2024-01-08', "
      "'2024-01-08'),"
      "(13, 'z', 5, true, 1e308, '7', '2024-01-09', '2024-01-09', '2024-01-09', '2024-01-09'),"
      "(14, NULL, 7, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
      "(15, 'Other', NULL, false, NULL, '8', '2024-01-10', '2024-01-10', '2024-01-10', "
      "'2024-01-10')");
}

Graph pie(const std::string& what, const std::string& slices, const std::string& size,
          const std::string& explode = "") {
  Form f = Form().type(2).expr(1, slices).expr(2, size);
  if (!explode.empty()) f.expr(3, explode);
  return {what, f};
}

TEST(GrfPushDown, TheServerOrdersTheCategoriesAndDecidesOtherAndExplodeAsGrf) {
  NEED_SERVER();
  make_order_table();
  const Graph ties = pie("ties at the cut, Other exploded by a slice", "G", "N", "E");
  const Graph graphs[] = {
      bar("G", "N"),
      bar("T", "N"),
      bar("DD", "N"),
      bar("TM", "N"),
      bar("TS", "N"),
      // A date in another form than YYYY-MM-DD: grf reads it.
      bar("DM", "N", false),
      bar("IIF(N > 50, T, N)", "1"),
      ties,
      pie("Other beyond the range of a double", "G", "F"),
      pie("explode by aggregates", "G", "N", "SUM(N) < 10 OR SUM(N) >= 80"),
      pie("size by aggregates", "G", "SUM(N) / COUNT(*)", "MAX(N) = 5"),
      pie("slices of numbers and texts", "IIF(N < 50, N / 100000, G)", "N", "E"),
  };
  for (const Graph& g : graphs) {
    expect_pushed_as_streamed("ordered", "id DESC", g);
  }
  // Of the three slices of 20 at the cut, the first in byte order stays from the table
  // (h), the first to appear from the query (i); the slice named Other is one of its own,
  // and Other is exploded by z.
  const std::string& form = ties.form;
  e2e::RunResult table = run({"data", "FORM.GRF", "--data", server->url(), "--table", "ordered",
                              "--format", "csv", "--push-down", "always"},
                             form);
  EXPECT_EQ(table.out,
            "slice,size,exploded\nB,70,0\nOther,90,0\na,60,0\nc,40,0\nd,30,0\nh,20,0\nk,80,0\n"
            "m,100,0\né,50,0\nOther,45,1\n");
  e2e::RunResult query =
      run({"data", "FORM.GRF", "--data", server->url(), "--query",
           "SELECT * FROM ordered ORDER BY id DESC", "--format", "csv", "--push-down", "always"},
          form);
  EXPECT_EQ(query.out,
            "slice,size,exploded\nOther,90,0\ni,20,0\nd,30,0\nc,40,0\né,50,0\na,60,0\nB,70,0\n"
            "k,80,0\nm,100,0\nOther,45,1\n");
  // The query grf sql prints gives the slices in order, Other decided, when run by hand.
  e2e::RunResult printed =
      run({"sql", "FORM.GRF", "--data", server->url(), "--table", "ordered"}, form);
  ASSERT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(server->value("SELECT string_agg(slice || (CASE WHEN other THEN '>Other' ELSE '' "
                          "END) || (CASE WHEN exploded THEN '*' ELSE '' END), ' ') FROM (" +
                          printed.out.substr(0, printed.out.size() - 2) + ") AS q"),
            "B Other a c d h i>Other* j>Other* k m z>Other* é");
  // And a bar graph's groups by their instant, those of one instant in byte order.
  printed = run({"sql", "FORM.GRF", "--data", server->url(), "--table", "ordered"},
                Form().type(1).expr(1, "TM").expr(2, "N"));
  ASSERT_EQ(printed.status, 0) << printed.err;
  EXPECT_EQ(server->value("SELECT string_agg(xv, '|') FROM (" +
                          printed.out.substr(0, printed.out.size() - 2) + ") AS q"),
            "2023-12-31T23:59:59.9999999991|2023-12-31T23:59:59.9999999999| 2024-01-04 23:00 "
            "|2024-01-05|2024-01-05 9:30|2024-01-05 09:30:00.25|2024-01-05 10:00|2024-01-05T "
            "10:00|2024-01-05T10:00:00|2024-01-08|2024-01-09|2024-01-10|2024-02-29 00:00");
}

TEST(GrfPushDown, WholeSumsAreExactAndBeyondADoubleAGap) {
  NEED_SERVER();
  sql("DROP TABLE IF EXISTS whole; CREATE TABLE whole (g text, n bigint, f float8);"
      "INSERT INTO whole VALUES ('a', 9007199254740991, 1e308), ('a', 9007199254740991, 1e308),"
      "('a', 3, -1e308), ('b', -9007199254740991, 1), ('b', 1, 1), ('c', 9007199254740992, 1e308),"
      "('c', 9007199254740992, 1e308)");
  const std::string form = Form().type(1).expr(1, "G").expr(2, "N").expr(3, "F").expr(4, "AVG(N)");
  std::vector<std::string> args = {"data",    "FORM.GRF", "--data",      server->url(),
                                   "--table", "whole",    "--push-down", "never"};
  e2e::RunResult rows = run(args, form);
  args.back() = "always";
  e2e::RunResult pushed = run(args, form);
  EXPECT_EQ(pushed.out, rows.out);
  EXPECT_EQ(pushed.out,
            "category,N,F,AVG(N)\na,1.8014398509481984e+16,1e+308,6.004799503160661e+15\n"
            "b,-9.00719925474099e+15,2,-4.503599627370495e+15\nc,1.8014398509481984e+16,,"
            "9.007199254740992e+15\n");
  EXPECT_EQ(pushed.err,
            "FORM.GRF: y2 expression \"F\": no sum for 1 category, the first \"c\" "
            "(not a finite number); that is a gap\n");
}

// Every occurrence of from in text replaced by to.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// A column of numbers is summed, counted and compared by the server as it is, where any
// other value is first computed for the row: each way gives the same numbers, warnings
// and refusals, and those of every row read, over values at every edge of a double and
// an integer.
TEST(GrfPushDown, ANumberColumnAsItIsGivesWhatItsValueComputedForTheRowGives) {
  NEED_SERVER();
  // (F has no 0 beside its -0: the two are one category, written as either.)
  sql("DROP TABLE IF EXISTS edges, exact_edges; "
      "CREATE TABLE edges (id serial, g text, f float8, i int, n bigint, nm numeric, r real); "
      "INSERT INTO edges (g, f, i, n, nm, r) VALUES "
      "('plain', 0.1, 1, 1, 0.1, 0.5), ('plain', 2.5, -3, 2, 2.5, 1.25), "
      "('plain', -3.25, 7, 3, -3.25, NULL), "
      "('nulls', NULL, NULL, NULL, NULL, NULL), ('nulls', 1.5, 2, 5, 1.5, 2), "
      "('odd', 'NaN', 4, 9007199254740993, 'NaN', 'NaN'), "
      "('odd', 'Infinity', 1, -9007199254740993, 'Infinity', 'Infinity'), "
      "('odd', '-Infinity', NULL, 4611686018427387904, '-Infinity', '-Infinity'), "
      "('odd', 2, 2147483647, 9223372036854775807, 2, 2), "
      "('nan', 'NaN', -2147483648, -9223372036854775808, 'NaN', 'NaN'), "
      "('null', NULL, NULL, NULL, NULL, NULL), "
      "('zeros', '-0', 0, 0, '-0', '-0'), ('zeros', '-0', 0, 0, 0, '-0'), "
      "('tiny', 1e-310, 1, 1, 1e-400, 1e-40), ('tiny', -5e-324, 1, 1, -1e-320, -1e-40), "
      "('tiny', 2e-300, 1, 1, 2e-300, 1e-30), ('tiny', 1e-270, 1, 1, 1e-270, 1e-20), "
      "('huge', 1.7976931348623157e308, 1, 1, 1e308, 3e38), "
      "('huge', 1.7976931348623157e308, 1, 1, 1e308, 3e38), "
      "('digits', 0.30000000000000004, 3, 3, "
      "12345678901234567890.123456789012345678901234567890, 0.1), "
      "('digits', 123456789.123456789, 3, 3, "
      "-0.000000000000000000001234567890123456789, 0.2), "
      "('cancel', 1e20, 1, 1, 1e20, 1e20), ('cancel', -1e20, 1, 1, -1e20, -1e20), "
      "('cancel', 1, 1, 1, 1, 1), "
      "('wholebig', 9007199254740992, 1, 1, 9007199254740992, 1), "
      "('wholebig', 9007199254740992, 1, 1, 9007199254740992, 1), "
      "(NULL, 1, 1, 1, 1, 1);"
      "CREATE TABLE exact_edges AS SELECT * FROM edges WHERE g IS NULL OR g NOT IN ('cancel', "
      "'wholebig')");
  struct Case {
    std::vector<std::string> plain, computed;  // Y expressions, the same values as columns
    std::string x = "G", computed_x = "G";     // and as X
  };
  const Case cases[] = {
      {{"F"}, {"+F"}},
      {{"SUM(F)"}, {"SUM(+F)"}},
      {{"AVG(F)"}, {"AVG(+F)"}},
      {{"MIN(F)", "MAX(F)"}, {"MIN(+F)", "MAX(+F)"}},
      {{"COUNT(F)"}, {"COUNT(+F)"}},
      {{"SUM(F) / COUNT(*)"}, {"SUM(+F) / COUNT(*)"}},
      // The rows of two columns are counted once each, by the first reason in them.
      {{"SUM(F) + SUM(I)"}, {"SUM(+F) + SUM(+I)"}},
      {{"SUM(F) + SUM(F)"}, {"SUM(+F) + SUM(+F)"}},
      // A column as it is and inside an expression; integers and doubles together.
      {{"F", "F + 1", "I", "AVG(I)"}, {"+F", "F + 1", "+I", "AVG(+I)"}},
      {{"N", "SUM(N)", "MIN(N)", "MAX(N)"}, {"+N", "SUM(+N)", "MIN(+N)", "MAX(+N)"}},
      {{"NM", "R", "MAX(NM)"}, {"+NM", "+R", "MAX(+NM)"}},
      // Grouped by a column of each type.
      {{"COUNT(*)"}, {"COUNT(*)"}, "F", "+F"},
      {{"F"}, {"+F"}, "I", "+I"},
      {{"I"}, {"+I"}, "N", "+N"},
      {{"COUNT(*)", "F"}, {"COUNT(*)", "+F"}, "NM", "+NM"},
      {{"SUM(I)"}, {"SUM(+I)"}, "R", "+R"},
  };
  for (const Case& c : cases) {
    std::string what = c.x + " /";
    for (const std::string& y : c.plain) what += " " + y;
    SCOPED_TRACE(what);
    for (const char* table : {"edges", "exact_edges"}) {
      SCOPED_TRACE(table);
      for (bool numbered : {false, true}) {
        SCOPED_TRACE(numbered ? "query" : "table");
        std::vector<std::string> args = {"data", "FORM.GRF", "--data", server->url()};
        if (numbered) {
          args.insert(args.end(),
                      {"--query", std::string("SELECT * FROM ") + table + " ORDER BY id"});
        } else {
          args.insert(args.end(), {"--table", table});
        }
        args.insert(args.end(), {"--format", "csv", "--push-down", "always"});
        auto form = [&](const std::vector<std::string>& ys) {
          Form f = Form().type(1).expr(1, &ys == &c.plain ? c.x : c.computed_x);
          for (std::size_t i = 0; i < ys.size(); ++i) f.expr(static_cast<int>(i + 2), ys[i]);
          return std::string(f);
        };
        e2e::RunResult plain = run(args, form(c.plain));
        e2e::RunResult computed = run(args, form(c.computed));
        computed.err =
            replaced(computed.err, "x expression \"" + c.computed_x, "x expression \"" + c.x);
        for (std::size_t i = 0; i < c.plain.size(); ++i) {
          computed.out = replaced(computed.out, c.computed[i], c.plain[i]);
          computed.err = replaced(computed.err, c.computed[i], c.plain[i]);
        }
        EXPECT_EQ(plain.status, computed.status) << plain.err << computed.err;
        EXPECT_TRUE(same_numbers(plain.out, computed.out)) << plain.out << "\n---\n"
                                                           << computed.out;
        EXPECT_EQ(plain.err, computed.err);
        args.back() = "never";
        e2e::RunResult rows = run(args, form(c.plain));
        if (std::string(table) == "exact_edges") {
          EXPECT_EQ(plain.status, rows.status) << plain.err;
        }
        if (plain.status == rows.status) {
          EXPECT_TRUE(same_numbers(plain.out, rows.out)) << plain.out << "\n---\n" << rows.out;
          if (numbered) {
            EXPECT_EQ(plain.err, without_rows(rows.err));
          }
        } else {
          EXPECT_NE(plain.err.find("rows need arithmetic the server cannot do exactly"),
                    std::string::npos)
              << plain.err;
          args.back() = "auto";
          e2e::RunResult automatic = run(args, form(c.plain));
          EXPECT_EQ(automatic.out, rows.out);
          EXPECT_EQ(automatic.err, rows.err);
        }
      }
    }
  }
}

TEST(GrfPushDown, AlwaysRefusesWhatTheServerCannotSayAndNamesWhy) {
  NEED_SERVER();
  make_random_table("refused", 20, 7);
  struct Case {
    std::string form;
    int status;
    std::string err;
  };
  const std::string always =
      "FORM.GRF: --push-down always: the graph cannot be computed on "
      "the server exactly: ";
  const Case cases[] = {
      {Form().type(1).expr(1, "G").expr(2, "STR(F, 2)"), 1,
       always + "y1 expression \"STR(F, 2)\": STR with a number of decimals (the server does not "
                "write a double's exact decimals)\n"},
      {Form().type(1).expr(1, "DATE(D, 'DMY')").expr(2, "1"), 1,
       always + "x expression \"DATE(D, 'DMY')\": DATE with an order\n"},
      {Form().type(1).expr(1, "G").expr(2, "DATE(2024, I, 1)"), 1,
       always + "y1 expression \"DATE(2024, I, 1)\": DATE of a year, month and day\n"},
      {Form().type(1).expr(2, "I"), 1,
       always + "without an x expression every row is its own category\n"},
      {Form().type(1).expr(1, "G").expr(2, "F % 2"), 1, ""},
      // Scatter and regression graphs read their rows in every mode.
      {Form().type(4).expr(1, "I").expr(2, "ID"), 0, ""},
  };
  for (const Case& c : cases) {
    e2e::RunResult r = run({"data", "FORM.GRF", "--data", server->url(), "--table", "refused",
                            "--push-down", "always"},
                           c.form);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (!c.err.empty()) {
      EXPECT_EQ(r.err, c.err);
    }
    if (c.status == 1) {
      EXPECT_EQ(r.out, "");
    }
    if (c.status == 1 && c.err.empty()) {
      EXPECT_NE(r.err.find(always), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("rows need arithmetic the server cannot do exactly"), std::string::npos);
    }
    // auto reads the rows instead.
    e2e::RunResult automatic =
        run({"data", "FORM.GRF", "--data", server->url(), "--table", "refused"}, c.form);
    e2e::RunResult never = run(
        {"data", "FORM.GRF", "--data", server->url(), "--table", "refused", "--push-down", "never"},
        c.form);
    EXPECT_EQ(automatic.status, never.status);
    EXPECT_EQ(automatic.out, never.out);
    EXPECT_EQ(automatic.err, never.err);
  }
}

TEST(GrfPushDown, GrfSqlPrintsTheQueryThatRunsThere) {
  NEED_SERVER();
  make_random_table("printed", 30, 11);
  const std::string form = Form().type(1).expr(1, "UPPER(G)").expr(2, "SUM(T) / COUNT(*)");
  // A pie's too, its size and explode over the slice's aggregates.
  const std::string pie =
      Form().type(2).expr(1, "UPPER(G)").expr(2, "SUM(T) / COUNT(*)").expr(3, "MAX(I) > 5");
  for (bool typed : {false, true}) {
    for (const std::string* f : {&form, &pie}) {
      SCOPED_TRACE(typed ? "with --data" : "any type");
      SCOPED_TRACE(f == &pie ? "pie" : "bar");
      std::vector<std::string> args = {"sql", "FORM.GRF", "--table", "printed"};
      if (typed) args.insert(args.end(), {"--data", server->url()});
      e2e::RunResult r = run(args, *f);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out.rfind("WITH grf_groups (xk, xv, xw, rows, first, bad", 0), 0u) << r.out;
      // The server takes it as it is, and gives the groups.
      EXPECT_EQ(
          server->value("SELECT count(*) FROM (" + r.out.substr(0, r.out.size() - 2) + ") AS q"),
          server->value("SELECT count(DISTINCT upper(g)) + (count(*) > count(g))::int FROM "
                        "printed"));
    }
  }
  e2e::RunResult scatter =
      run({"sql", "FORM.GRF", "--table", "printed"}, Form().type(4).expr(1, "I").expr(2, "F"));
  EXPECT_EQ(scatter.status, 1);
  EXPECT_EQ(scatter.err,
            "FORM.GRF: the graph cannot be computed on the server exactly: a "
            "scatter graph shows every point, which only its rows give\n");
  e2e::RunResult neither = run({"sql", "FORM.GRF"}, form);
  EXPECT_EQ(neither.status, 1);
  EXPECT_EQ(neither.err,
            "FORM.GRF: the query reads a table: give --table NAME or --query SELECT...\n");
}

}  // namespace

namespace {

// Whether the server has postgres_fdw (Debian's postgresql package carries it).
bool has_postgres_fdw() {
  return server->value(
             "SELECT count(*) FROM pg_available_extensions WHERE name = "
             "'postgres_fdw'") == "1";
}

TEST(GrfPushDown, ATablePartitionedOverShardsGivesItsNumbersGroupedOnTheShards) {
  NEED_SERVER();
  if (!has_postgres_fdw()) GTEST_SKIP() << "the server has no postgres_fdw extension";
  e2e::PostgresServer shards[2];
  std::string rows;
  for (int x = 0; x < 100; ++x) {
    for (int k = 0; k < 3; ++k) {
      rows += std::string(rows.empty() ? "" : ",") + "(" + std::to_string(x) + "," +
              std::to_string(x * 0.25 + k) + "," + std::to_string(x * 7 + k) + ".5)";
    }
  }
  for (int i = 0; i < 2; ++i) {
    std::string problem;
    ASSERT_TRUE(shards[i].start(problem)) << problem;
    std::string error;
    // Each shard holds the rows of its half of the X values.
    ASSERT_TRUE(
        shards[i].exec("CREATE TABLE part (x int, a float8, b numeric); INSERT INTO part "
                       "SELECT * FROM (VALUES " +
                           rows + ") AS v(x, a, b) WHERE (x < 50) = " + (i == 0 ? "true" : "false"),
                       error))
        << error;
  }
  std::string setup =
      "DROP TABLE IF EXISTS sharded, unsharded; DROP SERVER IF EXISTS shard0, shard1 CASCADE; "
      "CREATE EXTENSION IF NOT EXISTS postgres_fdw; "
      "CREATE TABLE unsharded (x int, a float8, b numeric); INSERT INTO unsharded VALUES " +
      rows +
      "; CREATE TABLE sharded (x int, a float8, b numeric) PARTITION BY RANGE (x); "
      "ALTER DATABASE grf SET enable_partitionwise_aggregate = on;";
  for (int i = 0; i < 2; ++i) {
    std::string name = "shard" + std::to_string(i);
    setup += "CREATE SERVER " + name + " FOREIGN DATA WRAPPER postgres_fdw OPTIONS (host '" +
             shards[i].dir() + "', dbname 'grf'); CREATE USER MAPPING FOR grf SERVER " + name +
             " OPTIONS (user 'grf'); CREATE FOREIGN TABLE sharded_" + std::to_string(i) +
             " PARTITION OF sharded FOR VALUES FROM (" + (i == 0 ? "0) TO (50" : "50) TO (100") +
             ") SERVER " + name + " OPTIONS (table_name 'part');";
  }
  sql(setup);
  const std::string form =
      Form().type(1).expr(1, "X").expr(2, "A").expr(3, "B").expr(4, "COUNT(*)");
  e2e::RunResult whole =
      run({"data", "FORM.GRF", "--data", server->url(), "--table", "unsharded"}, form);
  e2e::RunResult spread = run(
      {"data", "FORM.GRF", "--data", server->url(), "--table", "sharded", "--push-down", "always"},
      form);
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(spread.status, 0) << spread.err;
  EXPECT_EQ(spread.out, whole.out);
  EXPECT_EQ(spread.err, whole.err);
  // The plan sends the grouping to each shard: two foreign scans whose remote SQL groups.
  e2e::RunResult printed =
      run({"sql", "FORM.GRF", "--data", server->url(), "--table", "sharded"}, form);
  ASSERT_EQ(printed.status, 0) << printed.err;
  std::string query = printed.out.substr(0, printed.out.size() - 2);
  // EXPLAIN's lines, gathered by a function of the test's own (the superuser's session).
  std::string error;
  ASSERT_TRUE(
      server->exec("CREATE OR REPLACE FUNCTION plan_of(q text) RETURNS text LANGUAGE "
                   "plpgsql AS $$ DECLARE r text; t text := ''; BEGIN "
                   "SET LOCAL enable_partitionwise_aggregate = on; "
                   "FOR r IN EXECUTE 'EXPLAIN VERBOSE ' || q LOOP t := t || r || E'\\n'; "
                   "END LOOP; RETURN t; END $$",
                   error))
      << error;
  std::string explained = server->value("SELECT plan_of($q$" + query + "$q$)");
  std::size_t scans = 0, grouped = 0;
  for (std::size_t at = 0; (at = explained.find("Remote SQL:", at)) != std::string::npos; ++at) {
    ++scans;
    std::size_t end = explained.find('\n', at);
    if (explained.substr(at, end - at).find("GROUP BY") != std::string::npos) ++grouped;
  }
  EXPECT_EQ(scans, 2u) << explained;
  EXPECT_EQ(grouped, 2u) << explained;
}

}  // namespace

namespace {

// Whether every byte is printable ASCII or a line end, or part of well-formed UTF-8 that
// is no control character.
bool printable(const std::string& sql) {
  for (std::size_t i = 0; i < sql.size();) {
    unsigned char c = static_cast<unsigned char>(sql[i]);
    if (c == '\n' || (c >= 0x20 && c < 0x7F)) {
      ++i;
      continue;
    }
    std::size_t length = io::utf8_sequence_length(std::string_view(sql).substr(i));
    if (length == 0 || io::is_control_code(io::utf8_decode(sql, i))) return false;
  }
  return true;
}

// The texts a form, --table and --query put in the SQL reach it escaped, so that what grf
// sql prints is printable; a text that is not UTF-8 is refused, naming it.
TEST(GrfSql, WritesEveryTextEscapedAndRefusesWhatIsNotUtf8) {
  const std::string hostile = "\x1b]0;t\x07\r\xC2\x9B\xE2\x80\xAE'";
  const std::string form =
      Form().type(1).expr(1, "UPPER(G) + \"" + hostile + "\"").expr(2, "COUNT(*)");
  const struct {
    std::vector<std::string> args;
    std::string form;
    std::vector<std::string> holds;  // what the SQL holds; empty: refused with err
    std::string err;
  } cases[] = {
      {{"--table", "s\x1b.t\xE2\x81\xA6"},
       form,
       {"E'\\x1B]0;t\\x07\\x0D\\u009B\\u202E\\''", "FROM U&\"s\\001B\".U&\"t\\2066\""},
       ""},
      {{"--query", "SELECT 'caf\xC3\xA9' AS g"}, form, {"(SELECT 'caf\xC3\xA9' AS g\n)"}, ""},
      {{"--table", "t"},
       Form().type(1).expr(1, "G").expr(2, "LEN(\"\x9B\x1b\")"),
       {},
       "FORM.GRF: y1 expression \"LEN(\"\\x9b\\x1b\")\" is not UTF-8, as the server's SQL "
       "is\n"},
      {{"--table", "t\xFF"},
       form,
       {},
       "FORM.GRF: --table \"t\\xff\" is not UTF-8, as the server's SQL is\n"},
      {{"--query", "SELECT '\x1b[2J' AS g"},
       form,
       {},
       "FORM.GRF: --query holds a control character: write it in a literal as an escape "
       "(E'\\\\x1B')\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args = {"sql", "FORM.GRF"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    e2e::RunResult r = run(args, c.form);
    if (c.holds.empty()) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, c.err);
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(printable(r.out)) << r.out;
    for (const std::string& part : c.holds) EXPECT_NE(r.out.find(part), std::string::npos) << part;
  }
}

}  // namespace
