// grf opens libpq, and the libraries it brings, only for a PostgreSQL source: the dynamic
// loader's own account of a run (LD_DEBUG=files) shows no libpq for --version or a CSV
// source, and shows it for a PostgreSQL one. A libpq that cannot be loaded is a reported
// failure of that source.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/e2e.h"

namespace {

using e2e::Form;

// A variable of grf's environment for the lifetime of the object.
class Environment {
 public:
  Environment(const char* name, const std::string& value) : name_(name) {
    setenv(name, value.c_str(), 1);
  }
  ~Environment() { unsetenv(name_); }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  const char* name_;
};

const std::string kForm = Form().type(1).expr(1, "REGION").expr(2, "COST");
// No server listens there: the connection fails once libpq is loaded.
const std::string kNoServer = "postgresql://grf@/grf?host=/nonexistent";

TEST(GrfLibpq, LoadedOnlyForAPostgresSource) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string out;
    bool loads_libpq;
  };
  const Case cases[] = {
      {"--version", {"--version"}, 0, "grf 1.1.0\n", false},
      {"a CSV source",
       {"data", "FORM.GRF", "--data", "sales.csv"},
       0,
       "category,COST\nNorth,15\n",
       false},
      {"a PostgreSQL source",
       {"data", "FORM.GRF", "--data", kNoServer, "--table", "t"},
       1,
       "",
       true},
  };
  Environment debug("LD_DEBUG", "files");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e2e::Sandbox box;
    box.add(e2e::file("FORM.GRF", kForm));
    box.add(e2e::file("sales.csv", "REGION,COST\nNorth,10\nNorth,5\n"));
    e2e::RunResult r = box.run(e2e::kGrf, c.args, "");
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    // The loader names each object it maps: "file=libpq.so.5 [0];  needed by ..." at
    // start-up, "...;  dynamically loaded by ..." when opened.
    EXPECT_EQ(r.err.find("file=libpq.so.5") != std::string::npos, c.loads_libpq) << r.err;
  }
}

TEST(GrfLibpq, AnUnloadableLibpqIsAReportedFailure) {
  // The loader takes the first libpq.so.5 on LD_LIBRARY_PATH, here one that is no library.
  e2e::Sandbox box;
  box.add(e2e::directory("lib"));
  box.add(e2e::file("lib/libpq.so.5", ""));
  box.add(e2e::file("FORM.GRF", kForm));
  const std::string library = box.dir() + "/lib/libpq.so.5";
  Environment path("LD_LIBRARY_PATH", box.dir() + "/lib");
  e2e::RunResult r =
      box.run(e2e::kGrf, {"data", "FORM.GRF", "--data", kNoServer, "--table", "t"}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The loader's reason names the file; its wording is the C library's.
  const std::string prefix = kNoServer + ": libpq.so.5 cannot be loaded: " + library + ": ";
  EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << r.err;
  EXPECT_TRUE(r.err.ends_with("; install libpq5\n")) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

}  // namespace
