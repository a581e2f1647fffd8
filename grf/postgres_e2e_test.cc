// grf reading a PostgreSQL database, run as a user runs it against a real server that this
// binary starts once for all its tests: every graph type from a table and from a query
// giving what the same rows give as CSV, each column type, the read-only session, the
// statement check, a signal and --timeout stopping the query on the server, and the
// password kept out of every message and output.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e.h"
#include "tests/postgres_server.h"

namespace {

using e2e::Form;

// The binary's server, by the names its tests use.
e2e::PostgresServer*& server = e2e::test_server;

// Runs grf as a process against a live PostgreSQL server and checks its status, output and
// messages. Tests set up tables through sql, start grf through run and read the server's state
// back through server->value. Expected results come from the same form run over a CSV file of the
// same rows, or are spelled out in a table of cases. The tests share one server, so each table
// they read is dropped and made anew first. A failed statement is a fatal failure that returns
// only from sql, so the calling test goes on.
void sql(const std::string& statements) {
  std::string error;
  ASSERT_TRUE(server->exec(statements, error)) << statements << ": " << error;
}

e2e::RunResult run(const std::vector<std::string>& args, const e2e::Files& files = {},
                   const e2e::RunOptions& options = {}) {
  // Each run gets a sandbox of its own, so a test has to pass every file the command reads, and
  // two runs share none.
  e2e::Sandbox box;
  for (const auto& [path, bytes] : files) box.add(e2e::file(path, bytes));
  return box.run(e2e::kGrf, args, "", options);
}

// Splits the text into lines and sorts them, so that two outputs compare equal whatever the order
// of their lines. Repeated lines are kept, so a point drawn twice must appear twice on both sides.
std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

// One table, its rows by id, the same rows as CSV: NULL is an empty field. Its regions and
// codes first appear in byte order by id, so that a table read in no order and sorted
// categories give what the CSV gives in its order.
const char* const kSalesRows[] = {
    // id, region, month, cost, tax, code
    "1,East,1,10.5,1.5,a7", "2,East,2,20,,b",    "3,North,1,5,0.25,c12", "4,South,3,,2,d",
    "5,West,2,7.125,1,a7",  "6,West,10,3,0.5,e", "7,Zed,4,0.1,3,b",      "8,North,2,0.2,-1,d",
};
// The order the rows are inserted in, so that the table's own order is not the CSV's.
const int kInsertOrder[] = {4, 2, 6, 1, 8, 5, 3, 7};

std::string csv_of(const std::vector<int>& ids) {
  std::string csv = "ID,REGION,MONTH,COST,TAX,CODE\n";
  // Ids count from 1 and the array from 0. The ids may come in any order, which is how the same
  // rows are written both by id and as inserted.
  for (int id : ids) csv += std::string(kSalesRows[id - 1]) + "\n";
  return csv;
}

// Writes one CSV field as an SQL literal: East as text gives 'East', 0.25 as a number stays 0.25,
// and an empty field gives NULL in either case. Quotes are put round the text without escaping, so
// a field must hold no single quote.
std::string sql_value(const std::string& field, bool text) {
  if (field.empty()) return "NULL";
  return text ? "'" + field + "'" : field;
}

void make_sales() {
  std::string statements =
      "DROP TABLE IF EXISTS sales; CREATE TABLE sales (id int, region text, month smallint, "
      "cost numeric, tax float8, code varchar(8));";
  for (int id : kInsertOrder) {
    std::vector<std::string> f;
    std::istringstream row(kSalesRows[id - 1]);
    for (std::string field; std::getline(row, field, ',');) f.push_back(field);
    // getline yields nothing after a final comma, so a row with an empty last field would give
    // five parts; the resize adds the sixth as an empty string, which sql_value turns into NULL.
    f.resize(6);
    statements += "INSERT INTO sales VALUES (" + f[0] + "," + sql_value(f[1], true) + "," +
                  sql_value(f[2], false) + "," + sql_value(f[3], false) + "," +
                  sql_value(f[4], false) + "," + sql_value(f[5], true) + ");";
  }
  sql(statements);
}

TEST(GrfPostgres, EveryGraphTypeGivesWhatTheSameRowsGiveAsCsv) {
  NEED_SERVER();
  // Comes after NEED_SERVER because it uses the server, and remakes the table so that the test
  // does not depend on what is already in the database.
  make_sales();
  struct Graph {
    const char* name;
    std::string form;
    // True for graphs that give a point for each row, whose output follows the order of the rows;
    // the others give categories or sorted values, which a table read in no order can still match
    // exactly.
    bool points;
  };
  // The expressions meet the NULLs of the sales rows: COST+TAX lacks a value at row 2, which has
  // no tax, and at row 4, which has no cost. TAX > 1 is true for rows 1, 4 and 7 only, as row 5
  // has a tax of exactly 1.
  const Graph graphs[] = {
      {"bar", Form().type(1).expr(1, "REGION").expr(2, "COST").expr(3, "TAX").expr(4, "COST+TAX"),
       false},
      {"line", Form().type(3).expr(1, "MONTH").expr(2, "COST"), false},
      {"step", Form().type(5).expr(1, "CODE").expr(2, "COST").expr(3, "TAX"), false},
      {"scatter", Form().type(4).expr(1, "MONTH").expr(2, "COST").expr(3, "TAX*2"), true},
      {"regression", Form().type(6).expr(1, "MONTH").expr(2, "COST").expr(3, "TAX"), true},
      {"pie", Form().type(2).expr(1, "REGION").expr(2, "COST").expr(3, "TAX > 1"), false},
      {"pie of codes", Form().type(2).expr(1, "CODE").expr(2, "1"), false},
  };
  const std::string by_id = csv_of({1, 2, 3, 4, 5, 6, 7, 8});
  const std::vector<int> inserted(std::begin(kInsertOrder), std::end(kInsertOrder));
  for (const Graph& g : graphs) {
    SCOPED_TRACE(g.name);
    for (const char* format : {"csv", "json"}) {
      SCOPED_TRACE(format);
      e2e::RunResult csv = run({"data", "FORM.GRF", "--data", "t.csv", "--format", format},
                               {{"FORM.GRF", g.form}, {"t.csv", by_id}});
      // Fatal, since the comparisons below mean nothing without a good CSV run to compare with.
      ASSERT_EQ(csv.status, 0) << csv.err;
      // ORDER BY id puts the rows in the order of t.csv, so the output must be identical for every
      // graph, those with points included.
      e2e::RunResult query = run({"data", "FORM.GRF", "--data", server->url(), "--query",
                                  "SELECT * FROM sales ORDER BY id", "--format", format},
                                 {{"FORM.GRF", g.form}});
      EXPECT_EQ(query.status, 0) << query.err;
      EXPECT_EQ(query.out, csv.out);
      e2e::RunResult table = run({"data", "FORM.GRF", "--data", server->url(), "--table",
                                  "public.sales", "--format", format},
                                 {{"FORM.GRF", g.form}});
      EXPECT_EQ(table.status, 0) << table.err;
      if (!g.points) {
        EXPECT_EQ(table.out, csv.out);
        // The picture too, its description apart, through the deadline's wrapper.
        if (std::string(format) == "csv") {
          // The list ends with --data so that each copy only has to append its own source: a file
          // name for one, the URL and its table for the other.
          std::vector<std::string> render = {"render", "FORM.GRF",  "--format", "svg",   "-o",
                                             "-",      "--timeout", "60",       "--data"};
          std::vector<std::string> from_csv = render, from_table = render;
          from_csv.push_back("t.csv");
          from_table.insert(from_table.end(), {server->url(), "--table", "sales"});
          std::string want = run(from_csv, {{"FORM.GRF", g.form}, {"t.csv", by_id}}).out;
          std::string got = run(from_table, {{"FORM.GRF", g.form}}).out;
          // The picture's description names its source, so the URL is replaced by t.csv before the
          // two are compared. The loop goes on until no URL is left, which handles a picture that
          // names it more than once.
          for (std::size_t at; (at = got.find(server->url())) != std::string::npos;)
            got.replace(at, server->url().size(), "t.csv");
          // Two failed renders would both give empty output and compare equal, so one side must be
          // shown to hold something.
          EXPECT_FALSE(want.empty());
          EXPECT_EQ(got, want);
        }
      } else if (std::string(format) == "csv") {
        // Points come as the table gives its rows: compared whatever their order.
        e2e::RunResult as_inserted = run({"data", "FORM.GRF", "--data", "t.csv"},
                                         {{"FORM.GRF", g.form}, {"t.csv", csv_of(inserted)}});
        EXPECT_EQ(sorted_lines(table.out), sorted_lines(as_inserted.out));
      }
    }
  }
  // The table's rows in insertion order would give East after South: the table's text
  // categories are in byte order, and a query's in its own.
  e2e::RunResult desc = run({"data", "FORM.GRF", "--data", server->url(), "--query",
                             "SELECT * FROM sales ORDER BY region DESC"},
                            {{"FORM.GRF", Form().type(1).expr(1, "REGION").expr(2, "1")}});
  // The expression 1 adds one for each row, so a bar is the number of rows of its region: West has
  // rows 5 and 6, Zed only row 7. The order is that of the query, from Zed down to East.
  EXPECT_EQ(desc.out, "category,1\nZed,1\nWest,2\nSouth,1\nNorth,2\nEast,2\n");
  // A NULL is a missing value counted by its reason, at its row; the server's groups count
  // it without knowing the row.
  std::vector<std::string> nulls_run = {
      "data", "FORM.GRF", "--data", server->url(), "--query", "SELECT * FROM sales ORDER BY id"};
  // Only row 2 has no TAX, so both runs must report exactly one missing value.
  const std::string nulls_form = Form().type(1).expr(1, "REGION").expr(2, "TAX");
  nulls_run.insert(nulls_run.end(), {"--push-down", "never"});
  e2e::RunResult nulls = run(nulls_run, {{"FORM.GRF", nulls_form}});
  EXPECT_EQ(nulls.err,
            "FORM.GRF: y1 expression \"TAX\": no value for 1 row, the first at row 2 (NULL)\n");
  // The value of --push-down was appended last, so replacing the last element switches the mode
  // and leaves the rest of the command alike.
  nulls_run.back() = "always";
  e2e::RunResult pushed = run(nulls_run, {{"FORM.GRF", nulls_form}});
  EXPECT_EQ(pushed.err, "FORM.GRF: y1 expression \"TAX\": no value for 1 row (NULL)\n");
  EXPECT_EQ(pushed.out, nulls.out);
}

TEST(GrfPostgres, EachTypeGivesItsValue) {
  NEED_SERVER();
  struct Case {
    std::string value;  // an SQL expression
    std::string out;    // grf data's, after its header
    std::string err = {};
  };
  // The one row left out for its X, and why.
  auto left_out = [](const std::string& why) {
    // Builds both messages of a run whose single row has no X. For NULL the first ends "at row 1
    // (NULL); that row is left out" and the second "(1 row: 1 NULL)".
    return "FORM.GRF: x expression \"V\": no value for 1 row, the first at row 1 (" + why +
           "); that row is left out\nFORM.GRF: nothing to draw: every row was left out (1 row: "
           "1 " +
           why + ")\n";
  };
  // Values at the edges of a type show how it is read. 9007199254740993 is 2^53 + 1, which no
  // double holds, so it comes out as 9007199254740992; 1e-320 is below the normal range of a
  // double but still kept, while 1e400 is above it and left out. char(3) keeps its padding, so
  // 'ab' has a trailing space. Text with commas or quotes is quoted as CSV, each inner quote
  // doubled.
  const Case cases[] = {
      {"2::smallint", "2,1\n"},
      {"'-2147483648'::int", "-2147483648,1\n"},
      {"9007199254740993::bigint", "9.007199254740992e+15,1\n"},
      {"0.1::numeric", "0.1,1\n"},
      {"'1.50'::numeric(10,2)", "1.5,1\n"},
      {"'123456789012345678901234567890.5'::numeric", "1.2345678901234568e+29,1\n"},
      {"1.5::real", "1.5,1\n"},
      {"0.1::float8", "0.1,1\n"},
      {"1e-320::float8", "1e-320,1\n"},
      {"26::oid", "26,1\n"},
      {"true", "true,1\n"},
      {"false", "false,1\n"},
      {"'North'::text", "North,1\n"},
      {"'a, \"b\"'::varchar", "\"a, \"\"b\"\"\",1\n"},
      {"'ab'::char(3)", "ab ,1\n"},
      {"'Zürich'::text", "Zürich,1\n"},
      {"'2024-02-29'::date", "2024-02-29,1\n"},
      {"'2024-02-29 13:45:06.5'::timestamp", "2024-02-29T13:45:06.500,1\n"},
      {"'13:45'::time", "13:45:00,1\n"},
      {"'1 day 2 hours'::interval", "1 day 02:00:00,1\n"},
      {"'{\"a\": 1}'::json", "\"{\"\"a\"\": 1}\",1\n"},
      {"'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11,1\n"},
      {"ARRAY[1,2]", "\"{1,2}\",1\n"},
      {"'\\x41'::bytea", "\\x41,1\n"},
      // A text that reads as a number is one, as in a CSV file.
      {"' 7 '::text", "7,1\n"},
      {"NULL::int", "", left_out("NULL")},
      {"NULL::text", "", left_out("NULL")},
      {"'NaN'::numeric", "", left_out("not a finite number")},
      {"'-Infinity'::float8", "", left_out("not a finite number")},
      {"'Infinity'::numeric", "", left_out("not a finite number")},
      {"'1e400'::numeric", "", left_out("a number beyond the range of a double")},
  };
  const std::string form = Form().type(1).expr(1, "V").expr(2, "N");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The server gives the columns as v and n while the form asks for V and N, so every case also
    // relies on names matching whatever their case.
    e2e::RunResult r = run({"data", "FORM.GRF", "--data", server->url(), "--query",
                            "SELECT " + c.value + " AS v, 1 AS n", "--push-down", "never"},
                           {{"FORM.GRF", form}});
    // A run whose only row is left out still succeeds: the reason goes to the messages and the
    // output is the header alone.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "category,N\n" + c.out);
    EXPECT_EQ(r.err, c.err);
    // The server's query reads each type alike; its warnings do not know the row.
    e2e::RunResult pushed = run({"data", "FORM.GRF", "--data", server->url(), "--query",
                                 "SELECT " + c.value + " AS v, 1 AS n", "--push-down", "always"},
                                {{"FORM.GRF", form}});
    std::string err = c.err;
    // The expected message for the pushed-down run is the same text without the row: "1 row, the
    // first at row 1 (NULL)" becomes "1 row (NULL)". Where no message is expected nothing is
    // found, and the text stays empty.
    if (std::size_t at = err.find(", the first at row 1"); at != std::string::npos)
      err.erase(at, std::string(", the first at row 1").size());
    EXPECT_EQ(pushed.status, 0);
    EXPECT_EQ(pushed.out, r.out);
    EXPECT_EQ(pushed.err, err);
  }
}

TEST(GrfPostgres, TheSessionOnlyReadsAndAQueryIsOneStatement) {
  NEED_SERVER();
  sql("DROP TABLE IF EXISTS kept; CREATE TABLE kept (x text, n int); "
      "INSERT INTO kept VALUES ('a', 1), ('b', 2), ('c', 3); "
      "DROP SEQUENCE IF EXISTS counter; CREATE SEQUENCE counter");
  const std::string url = server->url();
  const std::string cannot = url + ": cannot run the query: ";
  // Extends cannot, so an expected message reads URL, "cannot run the query", the rule that was
  // broken and then the server's own words.
  const std::string only_read = cannot + "the query must only read the database: ";
  struct Case {
    std::string query;
    std::string err;
  };
  // Statements the server refuses in a read-only transaction carry its reason, which names the
  // outer statement: the DELETE inside WITH is reported as a SELECT. Those that give no rows, such
  // as SET or COPY, get a fixed message instead. Empty statements after the first do not count as
  // a second one, so "SELECT * FROM kept;; " is accepted, but a query of blanks alone is refused.
  const Case cases[] = {
      {"DELETE FROM kept RETURNING *",
       only_read + "cannot execute DELETE in a read-only transaction"},
      {"WITH d AS (DELETE FROM kept RETURNING *) SELECT * FROM d",
       only_read + "cannot execute SELECT in a read-only transaction"},
      {"INSERT INTO kept VALUES ('d', 4) RETURNING *",
       only_read + "cannot execute INSERT in a read-only transaction"},
      {"UPDATE kept SET n = 0 RETURNING *",
       only_read + "cannot execute UPDATE in a read-only transaction"},
      {"SELECT * FROM kept FOR UPDATE",
       only_read + "cannot execute SELECT FOR UPDATE in a read-only transaction"},
      {"SELECT nextval('counter') AS x, 1 AS n",
       only_read + "cannot execute nextval() in a read-only transaction"},
      {"CREATE TABLE made AS SELECT * FROM kept",
       cannot + "the query must only read the database, and give rows"},
      {"SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE",
       cannot + "the query must only read the database, and give rows"},
      {"COPY kept TO STDOUT", cannot + "the query must only read the database, and give rows"},
      {"SELECT * FROM kept; DELETE FROM kept", cannot + "the query must be one statement"},
      {"SELECT * FROM kept;; ", ""},
      {"  ", cannot + "the query is empty"},
      {"SELECT * FROM nowhere", cannot + "relation \"nowhere\" does not exist"},
  };
  const std::string form = Form().type(1).expr(1, "X").expr(2, "N");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    e2e::RunResult r =
        run({"data", "FORM.GRF", "--data", url, "--query", c.query}, {{"FORM.GRF", form}});
    // An empty err stands for a run that must succeed in silence, so the newline is added only
    // where a message is expected.
    EXPECT_EQ(r.err, c.err + (c.err.empty() ? "" : "\n"));
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1);
    EXPECT_EQ(r.out, c.err.empty() ? "category,N\na,1\nb,2\nc,3\n" : "");
  }
  // The refusals alone do not show that nothing changed, so the rows of kept are read back, and
  // below it the absence of the table made.
  EXPECT_EQ(server->value("SELECT string_agg(x || n, ' ' ORDER BY x) FROM kept"), "a1 b2 c3");
  EXPECT_EQ(server->value("SELECT count(*) FROM pg_class WHERE relname = 'made'"), "0");
  EXPECT_EQ(server->value("SELECT last_value FROM counter"), "1");
  // The server's notices are not printed, whatever bytes they hold.
  sql("CREATE OR REPLACE FUNCTION noisy() RETURNS int LANGUAGE plpgsql AS "
      "$$ BEGIN RAISE NOTICE 'look %', chr(27); RETURN 1; END $$");
  // The notice raised by noisy holds byte 27, the escape character. The run must stay silent and
  // still take the function's result, 1, as the value.
  e2e::RunResult noisy =
      run({"data", "FORM.GRF", "--data", url, "--query", "SELECT 'a' AS x, noisy() AS n"},
          {{"FORM.GRF", form}});
  EXPECT_EQ(noisy.err, "");
  EXPECT_EQ(noisy.out, "category,N\na,1\n");
  // A table is quoted as a name, whatever it holds.
  e2e::RunResult r = run({"data", "FORM.GRF", "--data", url, "--table", "kept; DROP TABLE kept"},
                         {{"FORM.GRF", form}});
  // The whole argument comes back as the name of one relation, which shows that its semicolon did
  // not end a statement.
  EXPECT_EQ(r.err, url +
                       ": cannot read the table: relation \"kept; DROP TABLE kept\" does not "
                       "exist\n");
  EXPECT_EQ(server->value("SELECT count(*) FROM kept"), "3");
}

// The number of statements sleeping in pg_sleep on the server (this one's left out): told
// by what they wait for, since the text of a graph's query is longer than the server keeps.
std::string sleeping() {
  // Counts over the whole server, not for one client, so a query left asleep by one run would be
  // counted in the next; the test below therefore waits for 0 after each run. The count comes back
  // as text, hence comparisons with "0" and "1".
  return server->value(
      "SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND wait_event = 'PgSleep' "
      "AND pid <> pg_backend_pid()");
}

// Waits up to the seconds for sleeping() to become want.
bool sleeping_becomes(const std::string& want, double seconds) {
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  // Asks the server every 20 ms and looks before it checks the time, so a state already reached
  // returns true at once, and at least one look is made whatever the limit.
  while (sleeping() != want) {
    if (e2e::seconds_since(start) > seconds) return false;
    usleep(20000);
  }
  return true;
}

TEST(GrfPostgres, ASignalOrTheTimeoutStopsTheQueryOnTheServer) {
  NEED_SERVER();
  const std::string form = Form().type(1).expr(1, "X").expr(2, "N");
  const std::string slow = "SELECT 'a' AS x, 1 AS n FROM pg_sleep(60)";
  for (int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(sig));
    e2e::RunOptions options;
    // The signal is sent only once the query is seen asleep; sent earlier, it could end grf before
    // the server had anything to stop. If the wait fails the signal is still sent, so the run does
    // not last the full minute.
    options.on_start = [&](pid_t pid) {
      EXPECT_TRUE(sleeping_becomes("1", 10));
      kill(pid, sig);
    };
    e2e::RunResult r = run({"data", "FORM.GRF", "--data", server->url(), "--query", slow},
                           {{"FORM.GRF", form}}, options);
    // grf must end by the signal itself, as a shell or a parent process expects, rather than exit
    // with a status.
    EXPECT_EQ(r.signal, sig);
    // The server would sleep on for a minute, not knowing its client is gone.
    EXPECT_TRUE(sleeping_becomes("0", 5));
  }
  // Reading the rows, the first row is where it stops; the server's groups have no rows.
  for (const char* mode : {"never", "always"}) {
    SCOPED_TRACE(mode);
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    e2e::RunResult r = run({"data", "FORM.GRF", "--data", server->url(), "--query", slow,
                            "--timeout", "0.5", "--push-down", mode},
                           {{"FORM.GRF", form}});
    // 20 seconds leaves ample room over the 0.5 s limit on a slow machine, yet is far below the 60
    // s sleep, so passing means that the query was cut short.
    EXPECT_LT(e2e::seconds_since(start), 20);
    EXPECT_EQ(r.status, 1);
    // The message names where the run stood: ": row 1" when grf reads the rows itself, ": the
    // graph's query" when the server does the grouping.
    EXPECT_EQ(r.err, server->url() +
                         (std::string(mode) == "never" ? ": row 1" : ": the graph's query") +
                         ": stopped, the run took longer than --timeout 0.5 s\n");
    EXPECT_EQ(r.out, "");
    // The client's exit is not enough: the server must have dropped the query too, well before its
    // sleep would end.
    EXPECT_TRUE(sleeping_becomes("0", 5));
  }
}

TEST(GrfPostgres, ThePasswordIsNeverShown) {
  NEED_SERVER();
  sql("DROP TABLE IF EXISTS shown; CREATE TABLE shown (x text, n int); "
      "INSERT INTO shown VALUES ('a', 1), ('b', 2)");
  const std::string dir = server->dir();
  const std::string secret = "reader-secret";
  // The password is given in three forms: in the URL's user part, among the keywords and, in a
  // case below, as a URL parameter. shown and keywords_shown are what messages may print, the same
  // source with the password left out. Nothing here creates the role reader, so the server has to
  // come with it and ask for its password, or the wrong-password case would connect.
  const std::string with_password = "postgresql://reader:" + secret + "@/grf?host=" + dir;
  const std::string shown = "postgresql://reader@/grf?host=" + dir;
  const std::string keywords =
      "postgresql:host=" + dir + " dbname=grf user=reader password='" + secret + "'";
  const std::string keywords_shown = "postgresql:host=" + dir + " dbname=grf user=reader";
  const std::string form = Form().type(1).expr(1, "X").expr(2, "N");
  const e2e::Files files = {{"FORM.GRF", form}};
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // Successes and failures are both covered, as each prints the source in other places. libpq
  // quotes a token it cannot decode, here the password itself, so *** is expected in its place.
  // The --transforms case fails with grf's own message, which must also name the source without
  // the password.
  const Case cases[] = {
      {"data", {"data", "FORM.GRF", "--data", with_password, "--table", "shown"}, 0, ""},
      {"keywords", {"data", "FORM.GRF", "--data", keywords, "--table", "shown"}, 0, ""},
      {"a password in the URL's parameters",
       {"data", "FORM.GRF", "--data", shown + "&password=" + secret, "--table", "shown"},
       0,
       ""},
      {"a table that is not there",
       {"data", "FORM.GRF", "--data", with_password, "--table", "gone"},
       1,
       shown + ": cannot read the table: relation \"gone\" does not exist\n"},
      {"keywords, a table that is not there",
       {"data", "FORM.GRF", "--data", keywords, "--table", "gone"},
       1,
       keywords_shown + ": cannot read the table: relation \"gone\" does not exist\n"},
      {"a wrong password",
       {"data", "FORM.GRF", "--data", "postgresql://reader:wrong-word@/grf?host=" + dir, "--table",
        "shown"},
       1,
       shown + ": cannot connect: connection to server on socket \"" + dir +
           "/.s.PGSQL.5432\" failed: FATAL:  password authentication failed for user "
           "\"reader\"\n"},
      {"a URL libpq cannot read",
       {"data", "FORM.GRF", "--data", "postgresql://reader:sec%zzret@/grf", "--table", "shown"},
       1,
       "postgresql://reader@/grf: not a valid PostgreSQL connection string: invalid "
       "percent-encoded token: \"***\"\n"},
      {"render",
       {"render", "FORM.GRF", "--data", with_password, "--table", "shown", "--format", "svg", "-o",
        "-"},
       0,
       ""},
      {"export --inline",
       {"export", "FORM.GRF", "--inline", "--data", with_password, "--table", "shown"},
       0,
       ""},
      {"export --transforms",
       {"export", "FORM.GRF", "--transforms", "--data", with_password, "--table", "shown"},
       1,
       shown + ": --transforms: Vega cannot read a PostgreSQL database; give --inline to embed "
               "the numbers instead\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::RunResult r = run(c.args, files);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err, c.err);
    // Messages are compared in full above, so only the output needs a search. The undecodable
    // password is looked for separately, as it is a different text from secret.
    EXPECT_EQ(r.out.find(secret), std::string::npos);
    EXPECT_EQ(r.out.find("sec%zzret"), std::string::npos);
    // A drawn picture describes its source, so the description must be present and must hold the
    // URL without the password.
    if (c.status == 0 && c.args[0] == "render") {
      EXPECT_NE(r.out.find("Drawn from the numbers of FORM.GRF over " + shown + "."),
                std::string::npos);
    }
  }
  // libpq's own ways: the environment's password.
  setenv("PGPASSWORD", secret.c_str(), 1);
  // shown holds no password, so the run can succeed only if the one in the environment is used.
  e2e::RunResult r = run({"data", "FORM.GRF", "--data", shown, "--table", "shown"}, files);
  // Unset straight after the run, since later runs started by this process would otherwise inherit
  // it.
  unsetenv("PGPASSWORD");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "category,N\na,1\nb,2\n");
}

TEST(GrfPostgres, ADatabaseThatCannotBeReadIsSaidSo) {
  NEED_SERVER();
  const std::string form = Form().type(1).expr(1, "X").expr(2, "N");
  const e2e::Files files = {{"FORM.GRF", form}};
  struct Case {
    std::vector<std::string> args;
    std::string err;
    int status = 1;
  };
  const std::string url = server->url();
  // The first three cases fail in libpq, at connecting or at reading the connection string, and
  // the last two on grf's options. libpq's text about the missing socket spans two lines but is
  // expected joined into one. The word "nonsense", which has no "=", is left out of the name shown
  // for the source.
  const Case cases[] = {
      {{"--data", "postgresql://grf@/grf?host=/nonexistent", "--table", "t"},
       "postgresql://grf@/grf?host=/nonexistent: cannot connect: connection to server on socket "
       "\"/nonexistent/.s.PGSQL.5432\" failed: No such file or directory Is the server running "
       "locally and accepting connections on that socket?\n"},
      {{"--data", "postgresql://grf@/nodb?host=" + server->dir(), "--table", "t"},
       "postgresql://grf@/nodb?host=" + server->dir() +
           ": cannot connect: connection to server on socket \"" + server->dir() +
           "/.s.PGSQL.5432\" failed: FATAL:  database \"nodb\" does not exist\n"},
      {{"--data", "postgresql:host=" + server->dir() + " nonsense", "--table", "t"},
       "postgresql:host=" + server->dir() +
           ": not a valid PostgreSQL connection string: missing \"=\" after \"nonsense\" in "
           "connection info string\n"},
      {{"--data", url},
       url + ": a PostgreSQL database is read with --table NAME or --query SELECT...\n"},
      {{"--data", url, "--table", "t", "--data-format", "csv"},
       url + ": is a PostgreSQL database, which --data-format does not apply to\n"},
  };
  for (const Case& c : cases) {
    // Takes the source as the case's label, so each case's args must start with --data and its
    // value.
    SCOPED_TRACE(c.args[1]);
    std::vector<std::string> args = {"data", "FORM.GRF"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    e2e::RunResult r = run(args, files);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    // No case may leave partial output behind, not even the header line.
    EXPECT_EQ(r.out, "");
  }
}

}  // namespace
