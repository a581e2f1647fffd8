/*
 * Checks the exact text a ProgressSource writes, using a pipe for the terminal and a made-up
 * source of a given number of rows. The helper reads all rows and destroys the source before it
 * reads the pipe, so the closing line end is checked too.
 */
#include "grf/progress_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

using data::TableSource;
using data::Value;

namespace grf {

namespace {

class Rows : public TableSource {
 public:
  explicit Rows(std::uint64_t n) : left_(n) {}
  const std::vector<std::string>& columns() const override { return columns_; }
  Status next(std::string&) override { return left_ == 0 ? kEnd : (--left_, kRow); }
  Value value(int) override { return Value::of_number(1); }
  std::string where() const override { return "line 1"; }

 private:
  std::uint64_t left_;
  std::vector<std::string> columns_{"A"};
};

// What the progress line shows over a source of that many rows.
std::string shown(std::uint64_t rows, std::uint64_t show_from,
                  const std::string& name = "big.csv") {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  {
    ProgressSource source(std::make_unique<Rows>(rows), name, fds[1], show_from);
    std::string error;
    while (source.next(error) == TableSource::kRow) {
    }
  }
  // With a write end still open, the read loop would wait for ever instead of getting 0.
  close(fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, n);
  close(fds[0]);
  return out;
}

TEST(ProgressSource, CountsRowsOnceTheInputIsLong) {
  // 262,144 is 2^18, the only multiple of the interval up to 300,000; the second count comes from
  // the end of the rows.
  EXPECT_EQ(shown(300000, 0), "\rbig.csv: 262,144 rows read\rbig.csv: 300,000 rows read\n");
  EXPECT_EQ(shown(300000, 1000000), "");
  EXPECT_EQ(shown(100, 0), "");
  // The name as every message shows it.
  EXPECT_EQ(shown(300000, 0, "\x1b[2J.csv"),
            "\r\\x1b[2J.csv: 262,144 rows read\r\\x1b[2J.csv: 300,000 rows read\n");
}

}  // namespace

}  // namespace grf
