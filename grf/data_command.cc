// grf data: reading the form and the data, writing the numbers all at once or not at all.
#include "grf/data_command.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "data/output.h"
#include "form/form_fields.h"
#include "grf/load.h"

namespace {

std::string report_name(const DataProblem& p, const std::string& form, const std::string& data) {
  return p.origin == DataProblem::kForm ? form : data;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The separator as given: one character, or "\t" for a tab; 0 when none was given.
char separator_of(const std::string& given) {
  return given == "\\t" ? '\t' : given.empty() ? 0 : given[0];
}

// A file written under a temporary name beside its path and renamed over it only when
// complete; removed again unless committed.
class ReplacingFile {
 public:
  ~ReplacingFile() {
    if (fd_ >= 0) close(fd_);
    if (!temp_.empty()) unlink(temp_.c_str());
  }

  bool open(const std::string& path, Output& err) {
    path_ = path;
    std::string pattern = path + ".tmp-XXXXXX";
    fd_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0) {
      err.report(path, failure("cannot create", errno));
      return false;
    }
    temp_ = pattern;
    out_ = std::make_unique<Output>(fd_);
    return true;
  }

  Output& out() { return *out_; }

  bool commit(Output& err) {
    mode_t mask = umask(0);
    umask(mask);
    bool written = out_->flush();
    int error = out_->error();
    if (written && fchmod(fd_, 0666 & ~mask) != 0) {
      written = false;
      error = errno;
    }
    int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0 && written) {
      written = false;
      error = errno;
    }
    if (!written) {
      err.report(path_, failure("cannot write", error));
      return false;
    }
    if (rename(temp_.c_str(), path_.c_str()) != 0) {
      err.report(path_, failure("cannot replace", errno));
      return false;
    }
    temp_.clear();
    return true;
  }

 private:
  std::string path_;
  std::string temp_;
  int fd_ = -1;
  std::unique_ptr<Output> out_;
};

}  // namespace

GraphRequest graph_request(const GraphForm& record) {
  bool pie = record.graph_type == kPieChart;
  auto slot = [&](int k) {
    const FormField& f = expr_field(k);
    return ExpressionSlot{std::string(field_role(f, record.graph_type)),
                          std::string(field_text(record, f))};
  };
  GraphRequest r;
  r.kind = static_cast<GraphKind>(record.graph_type);
  r.x = slot(0);
  // Slot 1 is the first Y or the size; a pie chart's slot 2 is its explode expression.
  int in_use = pie ? 1 : derive_y_count(record);
  for (int k = 1; k <= in_use; ++k) r.y.push_back(slot(k));
  if (r.y.empty()) r.y.push_back(slot(1));
  if (pie) r.explode = slot(2);
  return r;
}

bool prepare_form_data(const std::string& form, const std::string& data,
                       const SourceOptions& options, FormData& prepared, Output& err) {
  FormFile file;
  if (!load_form(form, Access::kRead, file, prepared.record, err)) return false;
  prepared.form_status = file.status();
  std::string problem;
  GraphRequest request = graph_request(prepared.record);
  // What the form lacks is its fault whatever the data.
  if (std::string lacks = request_lacks(request); !lacks.empty()) {
    err.report(form, lacks);
    return false;
  }
  prepared.source = open_table(data, options, problem);
  if (!prepared.source) {
    err.report(data, problem);
    return false;
  }
  DataProblem p;
  if (!prepared.computation.compile(request, prepared.source->columns(), p)) {
    err.report(report_name(p, form, data), p.message);
    return false;
  }
  return true;
}

bool run_form_data(FormData& prepared, const std::string& form, const std::string& data,
                   std::function<void(const Point&)> on_point, bool strict, Output& err) {
  NumbersCallbacks callbacks;
  callbacks.point = std::move(on_point);
  callbacks.warning = [&](std::string_view warning) { err.report(form, warning); };
  DataProblem p;
  if (prepared.computation.run(*prepared.source, callbacks, strict, p)) return true;
  err.report(report_name(p, form, data), p.message);
  return false;
}

int run_data(const DataOptions& o, Streams io) {
  SourceOptions source_options{separator_of(o.separator), o.table, o.query};
  FormData prepared;
  if (!prepare_form_data(o.form, o.data, source_options, prepared, io.err)) return 1;

  // The numbers never replace the form or the data they come from.
  bool to_file = !o.out.empty() && o.out != "-";
  struct stat out_status, data_status;
  if (to_file && stat(o.out.c_str(), &out_status) == 0) {
    if (same_file(out_status, prepared.form_status)) {
      io.err.report(o.out, "is the form itself, not overwritten");
      return 1;
    }
    if (o.data != "-" && stat(o.data.c_str(), &data_status) == 0 &&
        same_file(out_status, data_status)) {
      io.err.report(o.out, "is the data file itself, not overwritten");
      return 1;
    }
  }
  ReplacingFile file;
  if (to_file && !file.open(o.out, io.err)) return 1;
  Output& out = to_file ? file.out() : io.out;

  NumbersWriter writer(o.format == "json" ? OutputFormat::kJson : OutputFormat::kCsv,
                       [&](std::string_view text) { out.put(text); });
  writer.begin(prepared.computation.numbers());
  if (!run_form_data(
          prepared, o.form, o.data, [&](const Point& p) { writer.point(p); }, o.strict, io.err)) {
    return 1;
  }
  writer.finish(prepared.computation.numbers());
  return !to_file || file.commit(io.err) ? 0 : 1;
}

void add_data_command(CLI::App& app, Streams io, int& status) {
  auto options = std::make_shared<DataOptions>();
  CLI::App* data = app.add_subcommand(
      "data", "Print the numbers the form's graph shows, computed from a CSV file or SQLite table");
  data->add_option("FORM", options->form, "The graph form")->required();
  data->add_option("--data", options->data,
                   "The CSV file (- for standard input) or SQLite database to read")
      ->required();
  CLI::Option* table = data->add_option("--table", options->table, "SQLite: the table to read");
  data->add_option("--query", options->query, "SQLite: the SELECT to read instead of a table")
      ->excludes(table);
  data->add_option("--format", options->format, "csv (the default) or json")
      ->check(CLI::IsMember({"csv", "json"}));
  data->add_option("--separator", options->separator,
                   "CSV: the field separator, one character or \\t (a comma, or a tab for .tsv)")
      ->check([](const std::string& s) -> std::string {
        if (s != "\\t" && s.size() != 1) return "the separator is one character, or \\t";
        if (s == "\"" || s == "\n" || s == "\r")
          return "a quote or line end cannot separate fields";
        return {};
      });
  data->add_flag("--strict", options->strict, "Turn every warning into an error");
  data->add_option("-o,--output", options->out,
                   "The file to write (- or left out: standard output); replaced only on success");
  data->callback([options, io, &status] { status = run_data(*options, io); });
}
