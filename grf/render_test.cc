/*
 * Checks the parsing of size, scale and extension with tables of cases, then runs run_render
 * against a temporary directory. FakeNumbers stands in for the data library: it builds a bar graph
 * form in memory and supplies two categories, or fails on request. The form and data files on disk
 * hold placeholder text and matter only for their identity and for staying unchanged. The render
 * helper passes pipes as the output streams and returns the exit status with the error text, while
 * the tests read the pictures back from the directory.
 */
#include "grf/render.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

using form::GraphForm;
using form::init_new_form;
using form::kBarGraph;
using form::set_field_text;

namespace grf {

namespace {

TEST(RenderOptions, SizeAndFormatFromTheCommandLine) {
  struct Case {
    const char* text;
    bool ok;
    int width = 0, height = 0;
  } sizes[] = {
      {"800x500", true, 800, 500},
      {"100x100", true, 100, 100},
      {"10000x10000", true, 10000, 10000},
      {"99x500", false},
      {"800x10001", false},
      {"800X500", false},
      {"800x", false},
      {"x500", false},
      {"+800x500", false},
      {"800x500x2", false},
      {"0800x500", true, 800, 500},
      {"800 x500", false},
      {"99999999999x1", false},
      {"", false},
  };
  for (const Case& c : sizes) {
    int w = 0, h = 0;
    // The sizes are compared only for accepted texts, because parse_size may store a number before
    // it refuses the text.
    EXPECT_EQ(parse_size(c.text, w, h), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(std::pair(w, h), std::pair(c.width, c.height)) << c.text;
    }
  }
  struct Ext {
    const char* path;
    const char* format;
  } exts[] = {{"a.svg", "svg"},  {"a.PNG", "png"}, {"dir.x/a.pdf", "pdf"}, {"a.jpg", ""}, {"a", ""},
              {"dir.svg/a", ""}, {"-", ""},        {".svg", "svg"}};
  // ".svg" counts as an extension with nothing before it, and "-" has no dot, so it gives an empty
  // format.
  for (const Ext& e : exts) EXPECT_EQ(format_from_extension(e.path), e.format) << e.path;
  struct Scale {
    const char* text;
    bool ok;
    double scale;
  } scales[] = {{"1", true, 1},     {"0.5", true, 0.5}, {"4", true, 4},      {"2.25", true, 2.25},
                {"0.49", false, 0}, {"4.01", false, 0}, {"nan", false, 0},   {"inf", false, 0},
                {"", false, 0},     {"2x", false, 0},   {"0x1p1", false, 0}, {" 2", false, 0}};
  for (const Scale& c : scales) {
    // The -1 shows that a refused text leaves the caller's scale untouched. For "0x1p1" the parse
    // stops after the 0, and the unread rest makes it fail.
    double scale = -1;
    EXPECT_EQ(parse_scale(c.text, scale), c.ok) << c.text;
    EXPECT_EQ(scale, c.ok ? c.scale : -1) << c.text;
  }
}

// Numbers made up in the test, with a real form file so the output can be checked
// against it.
class FakeNumbers : public ChartNumbers {
 public:
  bool fail = false;
  bool open(const RenderOptions& o, GraphForm& record, struct stat& form_status, Output&) override {
    // The record is built here instead of read from the file. The one expression gives
    // chart_from_form a series, which fill needs for series[0].
    init_new_form(record);
    record.graph_type = kBarGraph;
    set_field_text(record.expr[1], "AMOUNT");
    set_field_text(record.page_title, "Sales");
    // The status must come from the real file, because run_render compares its device and inode
    // with those of the output.
    return stat(o.source.form.c_str(), &form_status) == 0;
  }
  bool fill(const RenderOptions&, chart::ChartInput& in, Output& err) override {
    // Keeps the contract of ChartNumbers: the failure is reported before false is returned.
    if (fail) {
      err.report("DATA", "ragged row");
      return false;
    }
    in.categories = {"North", "South"};
    in.series[0].values = {3, 4};
    return true;
  }
};

class Render : public testing::Test {
 protected:
  void SetUp() override {
    // An array rather than a string literal, because mkdtemp writes the chosen name into it.
    char pattern[] = "/tmp/grf-render-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ + "/F.GRF") << "form";
    std::ofstream(dir_ + "/d.csv") << "data";
  }
  void TearDown() override { system(("rm -rf " + dir_).c_str()); }

  // Sets the form and data paths itself, so a test chooses only the output, the format and the
  // size. The numbers are a copy and succeed by default.
  int render(RenderOptions o, std::string& err_text, FakeNumbers numbers = {}) {
    o.source.form = dir_ + "/F.GRF";
    o.source.data = dir_ + "/d.csv";
    // Nothing reads the pipes until run_render returns, so whatever is written to them has to fit
    // in the pipe's buffer.
    int out_pipe[2], err_pipe[2];
    EXPECT_EQ(pipe(out_pipe), 0);
    EXPECT_EQ(pipe(err_pipe), 0);
    int status;
    {
      Output out(out_pipe[1]), err(err_pipe[1]);
      status = run_render(o, numbers, {out, err});
    }
    // The write ends must be closed before the read: with no writer left, an empty pipe gives end
    // of file instead of blocking.
    close(out_pipe[1]);
    close(err_pipe[1]);
    char buf[4096];
    ssize_t n = read(err_pipe[0], buf, sizeof buf);
    err_text.assign(buf, n > 0 ? n : 0);
    close(out_pipe[0]);
    close(err_pipe[0]);
    return status;
  }

  std::string read_file(const std::string& name) {
    std::ifstream f(dir_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::vector<std::string> files() {
    std::vector<std::string> names;
    DIR* d = opendir(dir_.c_str());
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    }
    closedir(d);
    // readdir returns names in no fixed order. Sorting by bytes puts the capital F.GRF before the
    // lowercase names.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string dir_;
};

TEST_F(Render, WritesThePictureInTheAskedFormatAndNothingElse) {
  std::string err;
  for (const char* format : {"svg", "png", "pdf"}) {
    RenderOptions o;
    o.source.out = dir_ + "/out." + format;
    o.format = format;
    o.width = 300;
    o.height = 200;
    ASSERT_EQ(render(o, err), 0) << err;
    // Warnings from the drawing also go to this stream, so an empty text means there were none.
    EXPECT_EQ(err, "");
  }
  EXPECT_EQ(files(), (std::vector<std::string>{"F.GRF", "d.csv", "out.pdf", "out.png", "out.svg"}));
  // The title set by FakeNumbers has to reach the picture as real text, not as outlines.
  EXPECT_NE(read_file("out.svg").find(">Sales</text>"), std::string::npos);
  // A PNG file starts with one non-ASCII byte, so the letters begin at offset 1.
  EXPECT_EQ(read_file("out.png").substr(1, 3), "PNG");
  EXPECT_EQ(read_file("out.pdf").substr(0, 5), "%PDF-");
}

TEST_F(Render, RefusesTheFormAndTheDataAndLeavesNothingOnFailure) {
  std::string err;
  RenderOptions o;
  o.format = "svg";
  // The output is the form's own path, so device and inode match and the run stops before fill.
  o.source.out = dir_ + "/F.GRF";
  EXPECT_EQ(render(o, err), 1);
  EXPECT_EQ(err, o.source.out + ": is the form itself, not overwritten\n");
  o.source.out = dir_ + "/d.csv";
  EXPECT_EQ(render(o, err), 1);
  EXPECT_EQ(err, o.source.out + ": is the data file itself, not overwritten\n");
  // Here the output exists and is allowed, but fill fails before the replacing file is opened, so
  // the old content stays.
  std::ofstream(dir_ + "/old.svg") << "old";
  o.source.out = dir_ + "/old.svg";
  FakeNumbers failing;
  failing.fail = true;
  EXPECT_EQ(render(o, err, failing), 1);
  EXPECT_EQ(err, "DATA: ragged row\n");
  EXPECT_EQ(read_file("old.svg"), "old");
  EXPECT_EQ(files(), (std::vector<std::string>{"F.GRF", "d.csv", "old.svg"}));
  EXPECT_EQ(read_file("F.GRF"), "form");
  EXPECT_EQ(read_file("d.csv"), "data");
}

}  // namespace

}  // namespace grf
