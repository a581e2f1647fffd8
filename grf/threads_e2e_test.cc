// grf data, render and export --inline read with any number of threads and any chunk size
// give the bytes one thread gives: every graph type, warnings, --strict's first failure,
// the category limit and a bad row, on tables whose quoted line ends, CRLFs, byte-order mark, empty
// lines and last line without its end fall on chunk boundaries (chunks down to one byte), from a
// file and from standard input. Also the exact sums and their gaps as a user sees them.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e.h"

namespace {

using e2e::Form;

// Quoted fields holding LF, CRLF, separators and doubled quotes; a quote inside an
// unquoted field and text after a closing quote (both data); empty lines; a missing COST
// (line 9) and a TAX that is no number (line 6); no line end at the end.
const std::string kTricky =
    "\xEF\xBB\xBFREGION,MONTH,COST,TAX\r\n"
    "North,1,0.1,1.5\r\n"
    "\"So\nuth\",2,0.2,0.5\n"
    "\n"
    "\"We,\"\"st\"\"\r\n\",3,1e16,x\n"
    "No\"rth,1,0.3,2\r\n"
    "\"North\"tail,2,-1e16,0.25\n"
    "South,x,,1\n"
    "\r\n"
    "North,3,1,-0.5\n"
    "\"So\nuth\",10,0.7,3\n"
    "North,1,0.1,1.5";

// Many categories for a pie's Other, and sums whose row-order total is off in its last digit.
std::string many_slices() {
  std::string t = "REGION,MONTH,COST,TAX\n";
  for (int i = 0; i < 300; ++i) {
    t += "R" + std::to_string(i % 23) + "," + std::to_string(i % 7) + ",0." +
         std::to_string(i % 10) + "," + std::to_string(i % 3 == 0 ? 1e300 : 0.01 * i) + "\n";
  }
  return t;
}

// A row with too few fields at line 5.
const std::string kBadRow =
    "REGION,MONTH,COST,TAX\nA,1,1,1\nB,2,2,2\n\"C\nC\",3,3,3\nD,4\nE,5,5,5\n";

const std::vector<std::pair<std::string, std::string>> kForms = {
    {"bar", Form().type(1).expr(1, "REGION").expr(2, "COST").expr(3, "TAX").expr(4, "COST * TAX")},
    {"line", Form().type(3).expr(1, "MONTH").expr(2, "COST")},
    {"step", Form().type(5).expr(1, "REGION").expr(2, "TAX")},
    {"scatter", Form().type(4).expr(1, "MONTH").expr(2, "COST").expr(3, "TAX*2")},
    {"regression", Form().type(6).expr(1, "MONTH").expr(2, "COST").expr(3, "TAX")},
    {"pie", Form().type(2).expr(1, "REGION").expr(2, "COST").expr(3, "TAX > 1")},
    {"pie of taxes", Form().type(2).expr(1, "REGION").expr(2, "TAX")},
    {"bar of aggregates", Form()
                              .type(1)
                              .expr(1, "REGION")
                              .expr(2, "AVG(COST) + MIN(TAX) * MAX(TAX)")
                              .expr(3, "SUM(COST) / COUNT(TAX)")
                              .expr(4, "IIF(COUNT(*) > 2, SUM(TAX), NULL)")
                              .expr(5, "MEDIAN(COST) + MEDIAN(TAX)")},
    {"pie of averages",
     Form().type(2).expr(1, "MONTH").expr(2, "AVG(TAX)").expr(3, "MAX(COST) > 0.5")},
};

// Threads and chunk sizes ("" leaves the default chunk).
const std::vector<std::pair<std::string, std::string>> kSplits = {
    {"2", "1"}, {"3", "2"}, {"8", "3"}, {"16", "5"}, {"2", "7"}, {"3", "64"}, {"16", ""},
};

// One run of grf on the form and the table, the table given as t.csv or on standard input,
// read in chunks of the size given ("" leaves the default chunk).
struct Run {
  std::vector<std::string> args;
  const std::string& form;
  const std::string& table;
  bool from_stdin;
  std::string chunk;
};

e2e::RunResult run(const Run& r) {
  e2e::Sandbox box;
  box.add(e2e::file("FORM.GRF", r.form));
  box.add(e2e::file("t.csv", r.table));
  e2e::RunOptions options;
  options.stdin_kind = r.from_stdin ? e2e::Stdin::kPipe : e2e::Stdin::kFile;
  options.env = {r.chunk.empty() ? "GRF_CHUNK_SIZE" : "GRF_CHUNK_SIZE=" + r.chunk};
  return box.run(e2e::kGrf, r.args, r.from_stdin ? r.table : "", options);
}

e2e::RunResult run(const std::vector<std::string>& args, const std::string& form,
                   const std::string& table, bool from_stdin, const std::string& chunk) {
  return run(Run{args, form, table, from_stdin, chunk});
}

// The results of the runs, in their order. The runs go on side by side, as many at once as
// there are processors for the test up to kRunsAtOnce: a run in small chunks spends its
// time handing them between its threads, so runs one after another leave most processors
// idle, while more than a few at once wait on each other in the kernel.
constexpr std::size_t kRunsAtOnce = 4;

std::vector<e2e::RunResult> run_side_by_side(const std::vector<Run>& runs) {
  std::vector<e2e::RunResult> results(runs.size());
  cpu_set_t set;
  int processors = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  std::size_t workers =
      std::min({runs.size(), kRunsAtOnce, static_cast<std::size_t>(std::max(processors, 1))});
  std::atomic<std::size_t> next = 0;
  std::vector<std::thread> threads;
  for (std::size_t w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      for (std::size_t i; (i = next++) < runs.size();) results[i] = run(runs[i]);
    });
  }
  for (std::thread& t : threads) t.join();
  return results;
}

// Every split of the table gives the output of one thread.
void expect_same_for_every_split(const std::string& what, std::vector<std::string> args,
                                 const std::string& form, const std::string& table) {
  std::vector<Run> runs;
  std::vector<std::string> wheres;
  for (bool from_stdin : {false, true}) {
    std::vector<std::string> with = args;
    with.insert(with.end(), {"--data", from_stdin ? "-" : "t.csv", "--threads"});
    runs.push_back({with, form, table, from_stdin, ""});
    runs.back().args.push_back("1");
    wheres.emplace_back();
    for (const auto& [threads, chunk] : kSplits) {
      runs.push_back({with, form, table, from_stdin, chunk});
      runs.back().args.push_back(threads);
      wheres.push_back(what + (from_stdin ? " from standard input" : " from a file") + ", " +
                       threads + " threads, chunks of " +
                       (chunk.empty() ? "the default size" : chunk + " bytes"));
    }
  }
  std::vector<e2e::RunResult> results = run_side_by_side(runs);
  // Each one-thread run comes first among the runs from the same input.
  std::size_t want = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (wheres[i].empty()) {
      want = i;
      continue;
    }
    const std::string& where = wheres[i];
    const e2e::RunResult& got = results[i];
    EXPECT_EQ(results[want].status, got.status) << where;
    EXPECT_EQ(results[want].err, got.err) << where;
    EXPECT_TRUE(results[want].out == got.out)
        << where << ": " << e2e::first_difference(got.out, results[want].out);
  }
}

TEST(GrfThreads, EveryTypeGivesTheBytesOfOneThread) {
  for (const auto& [type, form] : kForms) {
    for (const auto& [name, table] : std::vector<std::pair<std::string, std::string>>{
             {"tricky", kTricky}, {"many slices", many_slices()}}) {
      std::string what = type + " on the " + name + " table";
      expect_same_for_every_split(what + " as CSV", {"data", "FORM.GRF"}, form, table);
      expect_same_for_every_split(what + " as JSON", {"data", "FORM.GRF", "--format", "json"}, form,
                                  table);
      expect_same_for_every_split(what + " with --strict", {"data", "FORM.GRF", "--strict"}, form,
                                  table);
      expect_same_for_every_split(
          what + " drawn", {"render", "FORM.GRF", "-o", "-", "--format", "svg"}, form, table);
      expect_same_for_every_split(what + " exported", {"export", "FORM.GRF", "--inline"}, form,
                                  table);
    }
    expect_same_for_every_split(type + " with a bad row", {"data", "FORM.GRF"}, form, kBadRow);
  }
}

// A pie of medians, whose Other is the median of every value of its slices: the values
// each chunk keeps, merged, give one thread's numbers.
TEST(GrfThreads, MediansGiveTheBytesOfOneThread) {
  const std::string pie = Form().type(2).expr(1, "REGION").expr(2, "MEDIAN(TAX)");
  for (const auto& [name, table] : std::vector<std::pair<std::string, std::string>>{
           {"tricky", kTricky}, {"many slices", many_slices()}}) {
    expect_same_for_every_split("a pie of medians on the " + name + " table", {"data", "FORM.GRF"},
                                pie, table);
  }
}

// The category limit stops the reading where one pass does: before --strict's first
// failure or after it, or not at all; also when the row that passes it and the failure
// after it fall in one chunk.
TEST(GrfThreads, TheCategoryLimitStopsWhereOnePassDoes) {
  const std::string passed_then_failed =
      "REGION,MONTH,COST,TAX\nA,1,1,1\nB,1,1,1\nA,1,1,1\nB,1,1,1\nA,1,1,1\nB,1,1,1\nC,1,1,1\n"
      "D,1,1,x\nE,1,1,1\n";
  for (const auto& [type, form] : kForms) {
    if (type != "bar" && type != "pie") continue;
    for (const auto& [name, table] : std::vector<std::pair<std::string, std::string>>{
             {"tricky", kTricky}, {"passed then failed", passed_then_failed}}) {
      for (const char* limit : {"1", "2", "6"}) {
        for (bool strict : {false, true}) {
          std::vector<std::string> args = {"data", "FORM.GRF", "--max-categories", limit};
          if (strict) args.push_back("--strict");
          expect_same_for_every_split(type + " on the " + name + " table, at most " + limit +
                                          (strict ? " with --strict" : ""),
                                      args, form, table);
        }
      }
    }
  }
}

// Dates in several spellings of the same few instants, and the same table ending in a
// text that is no date, which makes every category a text.
TEST(GrfThreads, DatesGiveTheBytesOfOneThread) {
  const char* const spellings[] = {"2024-01-0%d", "Jan %d 2024", "%d JAN 2024",
                                   "2024-01-0%dT12:00+01:00", "2024/01/0%d 11:00Z"};
  std::string dates = "WHEN,V\n";
  for (int i = 0; i < 60; ++i) {
    char when[40];
    std::snprintf(when, sizeof when, spellings[i % 5], 1 + i % 7);
    dates += std::string(when) + "," + std::to_string(i) + "\n";
  }
  for (const std::string& table : {dates, dates + "soon,1\n"}) {
    for (const std::string form : {Form().type(3).expr(1, "WHEN").expr(2, "V"),
                                   Form().type(6).expr(1, "WHEN").expr(2, "V")}) {
      expect_same_for_every_split("dates", {"data", "FORM.GRF", "--format", "json"}, form, table);
    }
  }
}

TEST(GrfThreads, TheSampleOfPointsIsTheSameForAnyThreadCount) {
  // 12,000 points: more than a picture draws, so a sample of them.
  std::string table = "REGION,MONTH,COST,TAX\n";
  for (int i = 0; i < 12000; ++i) {
    table += "r," + std::to_string(i) + "," + std::to_string((i * 7919) % 1000) + ",1\n";
  }
  const std::string form = kForms[4].second;
  std::vector<std::string> args = {"render", "FORM.GRF", "-o",    "-",        "--format",
                                   "svg",    "--data",   "t.csv", "--threads"};
  std::vector<std::string> one = args;
  one.push_back("1");
  e2e::RunResult want = run(one, form, table, false, "");
  EXPECT_EQ(want.status, 0) << want.err;
  for (const auto& [threads, chunk] :
       std::vector<std::pair<std::string, std::string>>{{"2", "4096"}, {"16", "100"}}) {
    std::vector<std::string> many = args;
    many.push_back(threads);
    e2e::RunResult got = run(many, form, table, false, chunk);
    EXPECT_TRUE(want.out == got.out)
        << threads << " threads: " << e2e::first_difference(got.out, want.out);
  }
}

struct Case {
  std::string name;
  std::string table;
  std::vector<std::string> extra;
  std::string out;
  std::string err = {};
  int status = 0;
};

// The sums a user reads, worked out here: each the double nearest the exact sum.
TEST(GrfThreads, SumsAreExact) {
  const std::string form = Form().type(1).expr(1, "K").expr(2, "V");
  const std::string gap_warning =
      "FORM.GRF: y1 expression \"V\": no sum for 2 categories, the first \"big\" (not a finite "
      "number); those are gaps\n";
  const Case cases[] = {
      {"1e16 + 1 - 1e16 is 1, not 0", "K,V\na,1e16\na,1\na,-1e16\n", {}, "category,V\na,1\n"},
      {"ten tenths are 1",
       "K,V\n" +
           [] {
             std::string s;
             for (int i = 0; i < 10; ++i) s += "t,0.1\n";
             return s;
           }(),
       {},
       "category,V\nt,1\n"},
      {"huge and tiny magnitudes",
       "K,V\nm,1e300\nm,1e-300\nm,-1e300\n",
       {},
       "category,V\nm,1e-300\n"},
      {"negative zeros sum to 0", "K,V\nz,-0\nz,-0.0\n", {}, "category,V\nz,0\n"},
      {"a sum beyond the double range is a gap, with a warning",
       "K,V\nbig,1e308\nbig,1e308\nok,1\nneg,-1e308\nneg,-1e308\n",
       {},
       "category,V\nbig,\nok,1\nneg,\n",
       gap_warning},
      {"in JSON too: null, no inf",
       "K,V\nbig,1e308\nbig,1e308\nok,1\nneg,-1e308\nneg,-1e308\n",
       {"--format", "json"},
       "{\"type\":\"bar\",\"category_kind\":\"text\",\"categories\":[\"big\",\"ok\",\"neg\"],"
       "\"series\":[{\"expression\":"
       "\"V\","
       "\"values\":[null,1,null]}]}\n",
       gap_warning},
      {"with --strict the gap stops the run",
       "K,V\nbig,1e308\nbig,1e308\nok,1\nneg,-1e308\nneg,-1e308\n",
       {"--strict"},
       "",
       "FORM.GRF: y1 expression \"V\": no sum for 2 categories, the first \"big\" (not a finite "
       "number); those are gaps\n",
       1},
      {"an overflow the sum comes back from is none",
       "K,V\nb,1e308\nb,1e308\nb,-1e308\nb,-1e308\nb,2\n",
       {},
       "category,V\nb,2\n"},
  };
  for (const Case& c : cases) {
    for (const char* threads : {"1", "3"}) {
      std::vector<std::string> args = {"data", "FORM.GRF", "--data", "t.csv", "--threads", threads};
      args.insert(args.end(), c.extra.begin(), c.extra.end());
      e2e::RunResult r = run(args, form, c.table, false, "2");
      EXPECT_EQ(r.out, c.out) << c.name << ", " << threads << " threads";
      EXPECT_EQ(r.err, c.err) << c.name << ", " << threads << " threads";
      EXPECT_EQ(r.status, c.status) << c.name << ", " << threads << " threads";
    }
  }
}

TEST(GrfThreads, PieSlicesBeyondTheRangeAreLeftOut) {
  const std::string form = Form().type(2).expr(1, "K").expr(2, "V");
  e2e::RunResult r =
      run({"data", "FORM.GRF", "--data", "t.csv"}, form, "K,V\na,1e308\na,1e308\nb,2\n", false, "");
  EXPECT_EQ(r.out, "slice,size,exploded\nb,2,0\n");
  EXPECT_EQ(r.err,
            "FORM.GRF: size expression \"V\": no sum for 1 slice, the first \"a\" (not a finite "
            "number); that slice is left out\n");
  EXPECT_EQ(r.status, 0);
}

TEST(GrfThreads, ThreadsAreAtLeastOne) {
  const std::string form = kForms[0].second;
  e2e::RunResult r =
      run({"data", "FORM.GRF", "--data", "t.csv", "--threads", "0"}, form, kTricky, false, "");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
}

}  // namespace
