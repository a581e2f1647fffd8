// grf data, render and export on hostile and huge inputs, run as a user runs them: long
// texts under a memory limit, SQLite queries that reach outside the database or never end,
// a WAL database in a read-only folder, more categories than the limit, and control bytes
// in every part of a message.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e.h"
#include "tests/sanitized.h"
#include "tests/sqlite_database.h"
#include "tests/table_fixtures.h"

namespace {

using e2e::Files;
using e2e::Form;

using e2e::database;
using e2e::slurp;

// What a run that runs out of memory says.
const std::string out_of_memory =
    "FORM.GRF: out of memory; a smaller table, a coarser X or shorter texts need less\n";

// A sandbox holding the given files.
void fill(const e2e::Sandbox& box, const Files& files) {
  for (const auto& [path, bytes] : files) box.add(e2e::file(path, bytes));
}

// X = LEN(A+A+...+A) with 28 A's: 60 characters, each + once a copy of the joined text.
std::string joins_28() {
  std::string x = "LEN(A";
  for (int i = 1; i < 28; ++i) x += "+A";
  return x + ")";
}

// The join is built once: 28 times a 1 MiB field is one 28 MiB text, which fits in 80 MiB
// of address space (grf's libraries, libpq's among them, map some 28 MiB before it reads
// anything); 8 MiB fields would join past 64 MiB and are missing at once. Below what the
// join needs, the run says it is out of memory and leaves no temporary file. One thread
// reads: each further one may take a stack and a heap of its own out of the same limit,
// and how many start depends on how fast the first reads.
TEST(BoundedMemory, JoinsOfLongFieldsStayWithinALimit) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory needs more address space";
  const std::string form = Form().type(1).expr(1, joins_28()).expr(2, "1");
  struct Case {
    std::string name;
    std::size_t field;  // bytes of the one field
    int limit_mib;
    std::vector<std::string> command;
    std::string out;  // of the output file
    std::string err;
    int status;
  };
  const std::string too_long =
      "FORM.GRF: x expression \"" + joins_28() +
      "\": no value for 1 row, the first at line 2 (a text longer than 64 MiB); that row is "
      "left out\n"
      "FORM.GRF: nothing to draw: every row was left out (1 row: 1 a text longer than 64 MiB)\n";
  const Case cases[] = {
      {"1 MiB in 80 MiB", 1 << 20, 80, {"data"}, "category,1\n29360128,1\n", "", 0},
      {"8 MiB in 112 MiB", 8 << 20, 112, {"data"}, "category,1\n", too_long, 0},
      {"1 MiB in 32 MiB", 1 << 20, 32, {"data"}, "", out_of_memory, 1},
      {"render, 1 MiB in 32 MiB", 1 << 20, 32, {"render"}, "", out_of_memory, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::Sandbox box;
    std::string big = "A\n" + std::string(c.field, 'a') + "\n";
    fill(box, {{"FORM.GRF", form}, {"big.csv", big}});
    std::string out = c.command[0] == "render" ? "out.svg" : "out.csv";
    e2e::RunResult r =
        box.run("/usr/bin/prlimit",
                {"--as=" + std::to_string(c.limit_mib << 20), e2e::kGrf, c.command[0], "FORM.GRF",
                 "--data", "big.csv", "--threads", "1", "-o", out},
                "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    Files want = {{"FORM.GRF", form}, {"big.csv", big}};
    if (c.status == 0) want[out] = c.out;
    Files got = box.snapshot();
    if (c.status == 0 && c.command[0] == "data") {
      EXPECT_EQ(got[out], c.out);
    }
    if (c.status != 0) e2e::expect_files(box, want);
  }
}

const std::string kBar = Form().type(1).expr(1, "X").expr(2, "Y");
const std::string kScatter = Form().type(4).expr(1, "X").expr(2, "Y");
const std::string kTable = "CREATE TABLE t (X, Y); INSERT INTO t VALUES ('a', 1);";

// A query reads the database and calls SQLite's own functions, nothing else; no value is
// longer than 64 MiB, however it is made.
TEST(SqliteLockdown, RefusesWhatReachesOutsideTheDatabase) {
  const std::string db = database(kTable);
  const std::string not_allowed =
      " is not allowed: a query may only read the database and call SQLite's built-in "
      "functions\n";
  struct Case {
    std::string query;
    std::string err;
  };
  const Case cases[] = {
      {"SELECT fts3_tokenizer('simple') AS X, 1 AS Y",
       "t.db: cannot run the query: the function fts3_tokenizer()" + not_allowed},
      {"SELECT X, Y FROM t WHERE fts3_tokenizer('x', x'0100000000000000') IS NULL",
       "t.db: cannot run the query: the function fts3_tokenizer()" + not_allowed},
      {"SELECT load_extension('/tmp/nothing') AS X, 1 AS Y",
       "t.db: cannot run the query: the function load_extension()" + not_allowed},
      {"SELECT readfile('/etc/passwd') AS X, 1 AS Y",
       "t.db: cannot run the query: no such function: readfile\n"},
      {"SELECT sqlite_version() AS X, 1 AS Y",
       "t.db: cannot run the query: the function sqlite_version()" + not_allowed},
      {"SELECT zeroblob(100000000) AS X, 1 AS Y", "t.db: row 1: a value longer than 64 MiB\n"},
      {"SELECT X || randomblob(70000000) AS X, Y FROM t",
       "t.db: row 1: a value longer than 64 MiB\n"},
      {"SELECT * FROM pragma_table_info('t')", "t.db: the query must only read the database\n"},
      {"ATTACH 'other.db' AS o", "t.db: the query must only read the database\n"},
  };
  for (const Case& c : cases) {
    e2e::check(e2e::kGrf, {.name = c.query,
                           .args = {"data", "FORM.GRF", "--data", "t.db", "--query", c.query},
                           .before = {e2e::file("FORM.GRF", kBar), e2e::file("t.db", db)},
                           .err = c.err,
                           .status = 1});
  }
  // What stays allowed: reading, the built-in functions, recursive queries.
  e2e::check(e2e::kGrf,
             {.name = "reading",
              .args = {"data", "FORM.GRF", "--data", "t.db", "--query",
                       "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < "
                       "3) SELECT upper(X) || n AS X, sum(Y) * n AS Y FROM t, c GROUP BY n"},
              .before = {e2e::file("FORM.GRF", kBar), e2e::file("t.db", db)},
              .out = "category,Y\nA1,1\nA2,2\nA3,3\n"});
}

// A database in WAL mode whose -wal and -shm are gone is read without creating them again,
// in a folder the run could write to and in one it cannot.
TEST(SqliteLockdown, ReadsAWalDatabaseWithoutWritingBesideIt) {
  const std::string db = database("PRAGMA journal_mode=WAL; " + kTable);
  ASSERT_EQ(db.substr(18, 2), std::string("\x02\x02")) << "not in WAL mode";
  for (mode_t mode : {mode_t{0755}, mode_t{0555}}) {
    SCOPED_TRACE(mode);
    e2e::Sandbox box;
    box.add(e2e::directory("d"));
    box.add(e2e::file("d/FORM.GRF", kBar));
    box.add(e2e::file("d/t.db", db, 0444));
    chmod((box.dir() + "/d").c_str(), mode);
    e2e::RunResult r = box.run(e2e::kGrf, {"data", "d/FORM.GRF", "--data", "d/t.db"}, "");
    chmod((box.dir() + "/d").c_str(), 0755);
    EXPECT_EQ(r.out, "category,Y\na,1\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    e2e::expect_files(box, {{"d", "<dir>"}, {"d/FORM.GRF", kBar}, {"d/t.db", db}});
  }
}

// A WAL database whose rows are only in its -wal file, with no -shm beside it (a copy
// taken while a writer ran), is read from the -wal without a -shm made, in a folder the
// run could write to and in one it cannot; a -wal that cannot be read is refused.
TEST(SqliteLockdown, ReadsAWalWithoutMakingItsShm) {
  const e2e::WalFiles wal = e2e::wal_database(kTable);
  ASSERT_EQ(wal.db.substr(18, 2), std::string("\x02\x02")) << "not in WAL mode";
  ASSERT_FALSE(wal.wal.empty());
  struct Case {
    std::string name;
    mode_t mode;
    e2e::Entry log;
    std::string out;
    std::string err;
    int status;
  };
  const Case cases[] = {
      {"a folder it could write", 0755, e2e::file("d/t.db-wal", wal.wal, 0444), "category,Y\na,1\n",
       "", 0},
      {"a read-only folder", 0555, e2e::file("d/t.db-wal", wal.wal, 0444), "category,Y\na,1\n", "",
       0},
      {"a -wal that is a folder", 0755, e2e::directory("d/t.db-wal"), "",
       "d/t.db: cannot read the database's -wal file (not a file): its changes cannot be read "
       "without it, and nothing is written beside the database\n",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::Sandbox box;
    box.add(e2e::directory("d"));
    box.add(e2e::file("d/FORM.GRF", kBar));
    box.add(e2e::file("d/t.db", wal.db, 0444));
    box.add(c.log);
    Files before = box.snapshot();
    chmod((box.dir() + "/d").c_str(), c.mode);
    e2e::RunResult r = box.run(e2e::kGrf, {"data", "d/FORM.GRF", "--data", "d/t.db"}, "");
    chmod((box.dir() + "/d").c_str(), 0755);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
    e2e::expect_files(box, before);
  }
}

const std::string kForever = "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c) ";

// --timeout ends a query that computes without end (no row ever comes) and one whose rows
// never end, each with an error and nothing written.
TEST(Timeout, StopsQueriesThatNeverEnd) {
  const std::string db = database(kTable);
  struct Case {
    std::string form;
    std::string query;
  };
  const Case cases[] = {
      {kBar, kForever + "SELECT count(*) AS X, 1 AS Y FROM c"},
      {kScatter, kForever + "SELECT n AS X, n AS Y FROM c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    e2e::Sandbox box;
    fill(box, {{"FORM.GRF", c.form}, {"t.db", db}});
    auto start = std::chrono::steady_clock::now();
    e2e::RunResult r = box.run(e2e::kGrf,
                               {"data", "FORM.GRF", "--data", "t.db", "--query", c.query,
                                "--timeout", "2", "-o", "out.csv"},
                               "");
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("t.db: row ")) << r.err;
    EXPECT_TRUE(r.err.ends_with(": stopped, the run took longer than --timeout 2 s\n")) << r.err;
    EXPECT_GE(seconds, 2);
    EXPECT_LT(seconds, 4);
    e2e::expect_files(box, {{"FORM.GRF", c.form}, {"t.db", db}});
  }
}

// A query's temporary files (here an ORDER BY over rows without end, which SQLite sorts
// on disk) stop at their bound, with or without --timeout, and leave nothing in TMPDIR.
// The product's bound is 512 MiB; the test sets a 4 MiB one, reached at once.
TEST(SqliteTemporaryFiles, StopAtTheirBound) {
  const std::string db = database(kTable);
  const std::string query = kForever + "SELECT n AS X, n AS Y FROM c ORDER BY n DESC";
  const std::vector<std::string> timeouts[] = {{}, {"--timeout", "60"}};
  for (const std::vector<std::string>& timeout : timeouts) {
    SCOPED_TRACE(timeout.empty() ? "no --timeout" : "--timeout 60");
    e2e::Sandbox box;
    fill(box, {{"FORM.GRF", kScatter}, {"t.db", db}});
    box.add(e2e::directory("tmp"));
    std::vector<std::string> args = {"data",    "FORM.GRF", "--data", "t.db",
                                     "--query", query,      "-o",     "out.csv"};
    args.insert(args.end(), timeout.begin(), timeout.end());
    auto start = std::chrono::steady_clock::now();
    e2e::RunResult r = box.run(
        e2e::kGrf, args, "",
        {.env = {"GRF_TEST_SQLITE_TEMP_MIB=4", "SQLITE_TMPDIR", "TMPDIR=" + box.dir() + "/tmp"}});
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.err,
              "t.db: row 1: the query needs more than 4 MiB of temporary files (sorting, "
              "grouping, recursive rows)\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_LT(seconds, 20);
    e2e::expect_files(box, {{"FORM.GRF", kScatter}, {"t.db", db}, {"tmp", "<dir>"}});
  }
}

// A deadline far off changes nothing else: a source read with one answers as it does
// without (a DBF memo field refused, a key first seen late on standard input, the CSV and
// JSON tables export --transforms checks).
TEST(Timeout, AFarDeadlineChangesNothingElse) {
  const std::string memo =
      e2e::dbf_bytes({{"X", 'C', 4}, {"Y", 'N', 4}, {"NOTES", 'M', 10}}, [](DBFHandle h) {
        DBFWriteStringAttribute(h, 0, 0, "a");
        DBFWriteIntegerAttribute(h, 0, 1, 1);
      });
  const std::string csv = "X,Y\na,1\nb,2\n";
  const std::string json = "[{\"X\": \"a\", \"Y\": 1}, {\"X\": \"b\", \"Y\": 2}]";
  struct Case {
    std::string name;
    std::vector<std::string> args;
    Files files;
    std::string input;
    int status;
  };
  const Case cases[] = {
      {"a memo field",
       {"data", "FORM.GRF", "--data", "t.dbf"},
       {{"FORM.GRF", Form().type(1).expr(1, "X").expr(2, "NOTES")}, {"t.dbf", memo}},
       "",
       1},
      {"a key first seen late",
       {"data", "FORM.GRF", "--data", "-", "--data-format", "ndjson"},
       {{"FORM.GRF", kBar}},
       "{\"X\": \"a\"}\n{\"X\": \"b\", \"Y\": 2}\n",
       1},
      {"export --transforms of CSV",
       {"export", "FORM.GRF", "--data", "t.csv", "--transforms"},
       {{"FORM.GRF", kBar}, {"t.csv", csv}},
       "",
       0},
      {"export --transforms of JSON",
       {"export", "FORM.GRF", "--data", "t.json", "--transforms"},
       {{"FORM.GRF", kBar}, {"t.json", json}},
       "",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::Sandbox box;
    fill(box, c.files);
    e2e::RunResult want = box.run(e2e::kGrf, c.args, c.input);
    EXPECT_EQ(want.status, c.status) << want.err;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--timeout", "60"});
    e2e::RunResult got = box.run(e2e::kGrf, args, c.input);
    EXPECT_EQ(got.out, want.out);
    EXPECT_EQ(got.err, want.err);
    EXPECT_EQ(got.status, want.status);
  }
}

// Ctrl-C interrupts such a query: the temporary output goes, and the signal ends the run.
TEST(Timeout, AnInterruptEndsAQueryAndLeavesNothing) {
  const std::string db = database(kTable);
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    e2e::Sandbox box;
    fill(box, {{"FORM.GRF", kScatter}, {"t.db", db}});
    e2e::RunOptions options;
    options.on_start = [signal](pid_t pid) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      kill(pid, signal);
    };
    e2e::RunResult r = box.run(e2e::kGrf,
                               {"data", "FORM.GRF", "--data", "t.db", "--query",
                                kForever + "SELECT n AS X, n AS Y FROM c", "-o", "out.csv"},
                               "", options);
    EXPECT_EQ(r.signal, signal);
    EXPECT_FALSE(r.timed_out);
    e2e::expect_files(box, {{"FORM.GRF", kScatter}, {"t.db", db}});
  }
}

// Sets GRF_CHUNK_SIZE (the bytes of the chunks each thread reads) while it lives; empty
// leaves the default.
class ChunkSize {
 public:
  explicit ChunkSize(const std::string& bytes) {
    if (!bytes.empty()) setenv("GRF_CHUNK_SIZE", bytes.c_str(), 1);
  }
  ~ChunkSize() { unsetenv("GRF_CHUNK_SIZE"); }
  ChunkSize(const ChunkSize&) = delete;
  ChunkSize& operator=(const ChunkSize&) = delete;
};

// A CSV table is bounded the same way, in one pass or read in chunks by several threads
// (chunks of two rows each stop at the deadline too), and nothing is written.
TEST(Timeout, StopsALongCsvTable) {
  std::string rows = "X,Y\n";
  for (int i = 0; i < 400000; ++i) rows += "1,2\n";
  struct Case {
    std::string form;
    std::string threads;
    std::string chunk;
  };
  const Case cases[] = {
      {kScatter, "1", ""}, {kScatter, "4", ""}, {kScatter, "4", "8"},
      {kBar, "1", ""},     {kBar, "4", ""},     {kBar, "4", "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.form == kBar ? "bar, " : "scatter, ") + c.threads + " threads, chunks of " +
                 (c.chunk.empty() ? "the default size" : c.chunk + " bytes"));
    e2e::Sandbox box;
    fill(box, {{"FORM.GRF", c.form}, {"t.csv", rows}});
    ChunkSize chunk(c.chunk);
    e2e::RunResult r = box.run(e2e::kGrf,
                               {"data", "FORM.GRF", "--data", "t.csv", "--timeout", "0.001",
                                "--threads", c.threads, "-o", "out.csv"},
                               "");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with("t.csv: line ")) << r.err;
    EXPECT_TRUE(r.err.ends_with(": stopped, the run took longer than --timeout 0.001 s\n"))
        << r.err;
    e2e::expect_files(box, {{"FORM.GRF", c.form}, {"t.csv", rows}});
  }
}
// A table whose bytes stop coming (a writer that stalls after the first half of them) and
// a FIFO no writer ever opens: --timeout 1 ends the run within a second of its deadline,
// whatever the table's format, on standard input or through the FIFO, with nothing left.
TEST(Timeout, StopsReadsThatWaitForBytes) {
  const std::string form = Form().type(1).expr(1, "A").expr(2, "B");
  const std::string csv = "A,B\n1,1\n";
  const std::string dbf = e2e::dbf_bytes({{"A", 'N', 4}, {"B", 'N', 4}}, [](DBFHandle h) {
    DBFWriteIntegerAttribute(h, 0, 0, 1);
    DBFWriteIntegerAttribute(h, 0, 1, 1);
  });
  struct Case {
    std::string name;
    std::string bytes;  // the whole table, of which the writer gives the first half
  };
  const Case cases[] = {
      {"CSV", csv},
      {"JSON", "[{\"A\": 1, \"B\": 1}, {\"A\": 2, \"B\": 2}]"},
      {"DBF", dbf},
      {"gzip", e2e::gzip_bytes(csv)},
      {"zstd", e2e::zstd_bytes(csv)},
      {"SQLite", database("CREATE TABLE t (A, B); INSERT INTO t VALUES (1, 1);")},
  };
  enum class Via { kStdin, kFifo, kFifoWithoutWriter };
  for (const Case& c : cases) {
    for (Via via : {Via::kStdin, Via::kFifo, Via::kFifoWithoutWriter}) {
      SCOPED_TRACE(c.name + (via == Via::kStdin  ? " on standard input"
                             : via == Via::kFifo ? " through a FIFO"
                                                 : " through a FIFO without a writer"));
      e2e::Sandbox box;
      fill(box, {{"FORM.GRF", form}});
      box.add(e2e::fifo("t.fifo"));
      Files before = box.snapshot();
      // The writer's end stays open, with nothing more written, until the run is over.
      int ends[2] = {-1, -1};
      if (via == Via::kStdin) {
        ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
      } else if (via == Via::kFifo) {
        ends[1] = open((box.dir() + "/t.fifo").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(ends[1], 0);
      }
      std::string half = c.bytes.substr(0, c.bytes.size() / 2);
      if (ends[1] >= 0) {
        ASSERT_EQ(write(ends[1], half.data(), half.size()), static_cast<ssize_t>(half.size()));
      }
      e2e::RunOptions options;
      options.stdin_kind = via == Via::kStdin ? e2e::Stdin::kShared : e2e::Stdin::kDevNull;
      options.shared_stdin = ends[0];
      auto start = std::chrono::steady_clock::now();
      e2e::RunResult r = box.run(e2e::kGrf,
                                 {"data", "FORM.GRF", "--data", via == Via::kStdin ? "-" : "t.fifo",
                                  "--timeout", "1", "-o", "out.csv"},
                                 "", options);
      double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      for (int fd : ends) {
        if (fd >= 0) close(fd);
      }
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, (via == Via::kStdin ? "-" : "t.fifo") +
                           std::string(": stopped, the run took longer than --timeout 1 s\n"));
      EXPECT_GE(seconds, 1);
      EXPECT_LT(seconds, 2);
      e2e::expect_files(box, before);
    }
  }
}

// The category limit: N categories are drawn, N + 1 stop the run (data, render and export
// alike, and pie slices), 0 is no limit; read in chunks of a row each, the limit holds for
// the chunks merged.
TEST(CategoryLimit, StopsOnceTheCountPassesIt) {
  const std::string four = "X,Y\na,1\nb,2\nc,3\nd,4\n";
  const std::string pie = Form().type(2).expr(1, "X").expr(2, "Y");
  const std::string no_x = Form().type(3).expr(2, "Y");
  const std::string too_many =
      "FORM.GRF: x expression \"X\" gives more than 3 categories (the --max-categories limit); a "
      "coarser one gives fewer (such as LEFT(X, 3), INT(X / 100) or YEAR(X)), or raise "
      "--max-categories\n";
  struct Case {
    std::string name;
    std::string form;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
    std::string chunk = "";  // GRF_CHUNK_SIZE
  };
  const Case cases[] = {
      {"N - 1", kBar, {"data", "--max-categories", "5"}, "category,Y\na,1\nb,2\nc,3\nd,4\n", "", 0},
      {"N", kBar, {"data", "--max-categories", "4"}, "category,Y\na,1\nb,2\nc,3\nd,4\n", "", 0},
      {"N + 1", kBar, {"data", "--max-categories", "3"}, "", too_many, 1},
      {"no limit",
       kBar,
       {"data", "--max-categories", "0"},
       "category,Y\na,1\nb,2\nc,3\nd,4\n",
       "",
       0},
      {"render", kBar, {"render", "--max-categories", "3", "-o", "out.svg"}, "", too_many, 1},
      {"export", kBar, {"export", "--max-categories", "3"}, "", too_many, 1},
      {"pie slices",
       pie,
       {"data", "--max-categories", "3"},
       "",
       "FORM.GRF: slices expression \"X\" gives more than 3 slices (the --max-categories limit); "
       "a coarser one gives fewer (such as LEFT(X, 3), INT(X / 100) or YEAR(X)), or raise "
       "--max-categories\n",
       1},
      {"rows without X",
       no_x,
       {"data", "--max-categories", "3"},
       "",
       "FORM.GRF: without an x expression every row is its own category: more than 3 categories "
       "(the --max-categories limit); an expression that groups the rows gives fewer, or raise "
       "--max-categories\n",
       1},
      {"N in chunks",
       kBar,
       {"data", "--max-categories", "4", "--threads", "3"},
       "category,Y\na,1\nb,2\nc,3\nd,4\n",
       "",
       0,
       "4"},
      {"N + 1 in chunks",
       kBar,
       {"data", "--max-categories", "3", "--threads", "3"},
       "",
       too_many,
       1,
       "4"},
      {"pie slices in chunks",
       pie,
       {"data", "--max-categories", "3", "--threads", "3"},
       "",
       "FORM.GRF: slices expression \"X\" gives more than 3 slices (the --max-categories limit); "
       "a coarser one gives fewer (such as LEFT(X, 3), INT(X / 100) or YEAR(X)), or raise "
       "--max-categories\n",
       1,
       "4"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {c.args[0], "FORM.GRF", "--data", "t.csv"};
    args.insert(args.end(), c.args.begin() + 1, c.args.end());
    ChunkSize chunk(c.chunk);
    e2e::check(e2e::kGrf, {.name = c.name,
                           .args = args,
                           .before = {e2e::file("FORM.GRF", c.form), e2e::file("t.csv", four)},
                           .out = c.out,
                           .err = c.err,
                           .status = c.status});
  }
  // The default limit is 10,000.
  std::string many = "X,Y\n";
  for (int i = 1; i <= 10001; ++i) many += std::to_string(i) + ",1\n";
  e2e::Sandbox box;
  fill(box, {{"FORM.GRF", kBar}, {"t.csv", many}});
  e2e::RunResult r = box.run(e2e::kGrf, {"data", "FORM.GRF", "--data", "t.csv"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("FORM.GRF: x expression \"X\" gives more than 10000 categories"))
      << r.err;
}

// ESC, BEL and CR from a table's header, a slice label, a form's expression and a path
// reach standard error escaped, in every command that reads data.
TEST(Escaping, ControlBytesInMessagesAreShownEscaped) {
  const std::string header = "\x1b[31mX\a,Y\r\n";
  const std::string columns = "the columns are: `\\x1b[31mX\\x07`, Y";
  struct Case {
    std::string name;
    std::vector<std::string> args;
    Files before;
    std::string err;
    int status;
    std::string out;
  };
  const std::string unknown = Form().type(1).expr(1, "NOPE").expr(2, "Y");
  const std::string pie = Form().type(2).expr(1, "X").expr(2, "Y");
  const std::string bad = Form().type(1).expr(1, "'\x1b[2J\a").expr(2, "Y+");
  const Case cases[] = {
      {"a header, data",
       {"data", "FORM.GRF", "--data", "t.csv"},
       {{"FORM.GRF", unknown}, {"t.csv", header + "a,1\n"}},
       "FORM.GRF: x expression \"NOPE\", at 1: no column named NOPE; " + columns + "\n",
       1,
       ""},
      {"a header, render",
       {"render", "FORM.GRF", "--data", "t.csv", "-o", "o.svg"},
       {{"FORM.GRF", unknown}, {"t.csv", header + "a,1\n"}},
       "FORM.GRF: x expression \"NOPE\", at 1: no column named NOPE; " + columns + "\n",
       1,
       ""},
      {"a header, export",
       {"export", "FORM.GRF", "--data", "t.csv"},
       {{"FORM.GRF", unknown}, {"t.csv", header + "a,1\n"}},
       "FORM.GRF: x expression \"NOPE\", at 1: no column named NOPE; " + columns + "\n",
       1,
       ""},
      {"a slice label",
       {"data", "FORM.GRF", "--data", "t.csv"},
       {{"FORM.GRF", pie}, {"t.csv", "X,Y\n\"\x1b]0;owned\a\r\",0\nb,1\n"}},
       "FORM.GRF: 1 slice left out, its total not above 0: \"\\x1b]0;owned\\x07\\x0d\"\n",
       0,
       "slice,size,exploded\nb,1,0\n"},
      {"a form's expression",
       {"data", "FORM.GRF", "--data", "t.csv"},
       {{"FORM.GRF", bad}, {"t.csv", "X,Y\na,1\n"}},
       "FORM.GRF: x expression \"'\\x1b[2J\\x07\", at 1: the text is not closed\n",
       1,
       ""},
      {"a form's expression, export",
       {"export", "FORM.GRF"},
       {{"FORM.GRF", bad}},
       "FORM.GRF: \"'\\x1b[2J\\x07\", at 1: the text is not closed\n",
       1,
       ""},
      {"a path",
       {"data", "FORM.GRF", "--data", "\x1b[2J\r.csv"},
       {{"FORM.GRF", unknown}},
       "\\x1b[2J\\x0d.csv: cannot open: No such file or directory\n",
       1,
       ""},
  };
  for (const Case& c : cases) {
    e2e::Case e;
    e.name = c.name;
    e.args = c.args;
    for (const auto& [path, bytes] : c.before) e.before.push_back(e2e::file(path, bytes));
    e.err = c.err;
    e.status = c.status;
    e.out = c.out;
    e2e::check(e2e::kGrf, e);
  }
}

// --transforms takes a table of 100,000 columns, each named in the chart's parse object,
// and refuses to name a file whose path a chart's UTF-8 cannot hold.
TEST(ExportTransforms, IsLinearInTheColumnsAndRefusesAPathThatIsNotUtf8) {
  std::string header, row;
  for (int i = 0; i < 100000; ++i) {
    header += (i ? ",C" : "C") + std::to_string(i);
    row += i ? ",1" : "1";
  }
  const std::string form = Form().type(1).expr(1, "C1").expr(2, "C2");
  e2e::Sandbox box;
  fill(box, {{"FORM.GRF", form}, {"wide.csv", header + "\n" + row + "\n"}});
  e2e::RunResult r = box.run(
      e2e::kGrf, {"export", "FORM.GRF", "--data", "wide.csv", "--transforms", "-o", "w.json"}, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  std::string chart = slurp(box.dir() + "/w.json");
  EXPECT_NE(chart.find("\"C99999\": \"string\""), std::string::npos);

  e2e::check(
      e2e::kGrf,
      {.name = "a path that is not UTF-8",
       .args = {"export", "FORM.GRF", "--data", "w\xe9.csv", "--transforms"},
       .before = {e2e::file("FORM.GRF", form), e2e::file("w\xe9.csv", "C1,C2\n1,2\n")},
       .err = "w\\xe9.csv: --transforms names the data file in the chart, whose texts are "
              "UTF-8; this path is not: rename the file, give a --data-url or export --inline\n",
       .status = 1});
}

// A scatter's axes over values at a double's edges (subnormal, huge, all equal) still span
// a range to divide by: the SVG holds only finite coordinates and the PNG is drawn.
TEST(Render, PointsAtTheEdgesOfADoubleAreDrawn) {
  const std::string form = Form().type(4).expr(1, "X").expr(2, "Y");
  const std::pair<std::string, std::string> tables[] = {
      {"one point at a subnormal x", "X,Y\n1.5e-323,2\n"},
      {"one point at the smallest double", "X,Y\n5e-324,5e-324\n"},
      {"two subnormal points", "X,Y\n5e-324,1\n1e-323,-5e-324\n"},
      {"one point at the largest double", "X,Y\n1.7976931348623157e308,-1.7976931348623157e308\n"},
      {"points at both ends of a double",
       "X,Y\n-1.7976931348623157e308,1\n1.7976931348623157e308,1\n"},
  };
  // Under the sanitizer, the leaks cairo and fontconfig keep by design are suppressed
  // without a word on standard error.
  const char* lsan = getenv("LSAN_OPTIONS");
  const std::string quiet_suppressions =
      lsan ? "LSAN_OPTIONS=" + std::string(lsan) + ":print_suppressions=0" : "LSAN_OPTIONS";
  for (const auto& [name, table] : tables) {
    SCOPED_TRACE(name);
    e2e::Sandbox box;
    fill(box, {{"FORM.GRF", form}, {"t.csv", table}});
    e2e::RunResult svg = box.run(
        e2e::kGrf, {"render", "FORM.GRF", "--data", "t.csv", "--format", "svg", "-o", "-"}, "");
    EXPECT_EQ(svg.status, 0);
    EXPECT_EQ(svg.err, "");
    EXPECT_NE(svg.out.find("<circle"), std::string::npos) << svg.out;
    for (const char* word : {"nan", "inf"})
      EXPECT_EQ(svg.out.find(word), std::string::npos) << svg.out;
    e2e::RunResult png = box.run(
        e2e::kGrf, {"render", "FORM.GRF", "--data", "t.csv", "--format", "png", "-o", "t.png"}, "",
        {.env = {quiet_suppressions}});
    EXPECT_EQ(png.status, 0);
    EXPECT_EQ(png.err, "");
    EXPECT_EQ(slurp(box.dir() + "/t.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  }
}

// A million bars under limits that a run reaches while several workers read: whichever
// thread's allocation fails first (the caller's or a worker's, in its Worker, a stage or a
// placing), the run ends with the one message, or draws, never aborts.
TEST(BoundedMemory, EveryThreadsFailureEndsTheRunCleanly) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory needs more address space";
  std::string csv = "X,Y\n";
  for (int i = 0; i < 1000000; ++i) csv += "b" + std::to_string(i) + "," + std::to_string(i) + "\n";
  e2e::Sandbox box;
  fill(box, {{"FORM.GRF", kBar}, {"big.csv", csv}});
  // The race is won by the wrong thread in a few runs of a hundred: twenty runs at each
  // of three limits (a run takes some 45 ms).
  for (int run = 0; run < 60; ++run) {
    const int limit_mib = 300 + 50 * (run % 3);
    SCOPED_TRACE("run " + std::to_string(run) + " in " + std::to_string(limit_mib) + " MiB");
    e2e::RunResult r =
        box.run("/usr/bin/prlimit",
                {"--as=" + std::to_string(limit_mib << 20), e2e::kGrf, "render", "FORM.GRF",
                 "--data", "big.csv", "--max-categories", "0", "-o", "out.svg"},
                "");
    EXPECT_TRUE((r.status == 1 && r.err == out_of_memory) || (r.status == 0 && r.err.empty()))
        << r.status << " " << r.err;
  }
}

}  // namespace
