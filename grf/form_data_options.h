// The options of the commands that read a form's data (grf data, render and export): one
// struct and one declaration of them, with one set of help texts.
#pragma once

#include <functional>
#include <string>

#include "data/plan/graph_plan.h"
#include "grf/output.h"

namespace CLI {
class App;
}

namespace grf {

// The form, its data and where the output goes, as the command line gave them.
struct FormDataOptions {
  std::string form;
  std::string data;  // "-": standard input; empty (export only): no table
  std::string table;
  std::string query;
  std::string data_format;  // --data-format: empty, or one of kTableFormatNames
  std::string separator;    // one character, or \t
  bool strict = false;
  unsigned threads = 0;  // 0: the processors this process may run on
  std::string out;       // a path; empty or "-": standard output
  std::size_t max_categories = data::kDefaultMaxCategories;  // 0: no limit
  double timeout = 0;                                        // seconds; 0: none
  // --push-down: on a PostgreSQL source a grouped graph's numbers are computed by the
  // server as one query when that is exact (auto), always so or refused (always), or from
  // every row (never).
  std::string push_down = "auto";
};

// How a command takes the options.
struct SourceRules {
  // --data may be left out, and --table and --query need it (export).
  bool data_optional = false;
  // -o names a picture and must be given (render).
  bool picture = false;
};

// Declares FORM, --data, --data-format, --table, --query, --separator and --strict as the
// rules say, --max-categories, --timeout, --threads and --push-down, then the command's own options
// that own_options declares, then -o: the order --help lists them in.
void add_source_options(CLI::App& command, FormDataOptions& options, SourceRules rules,
                        const std::function<void()>& own_options = {});

// How to open the data the options name; the timeout's deadline counts from this call.
data::SourceOptions source_options(const FormDataOptions& options);

// How the graph's numbers are computed from the data the options name: the source
// options, --push-down and the reading's.
data::PlanOptions plan_options(const FormDataOptions& options);

// Runs a command's work; an allocation that fails on the way is reported as
// "FORM: out of memory ..." and gives status 1, what the work made being undone as it
// unwinds (a temporary output removed) and what it left for standard output dropped.
int run_within_memory(const FormDataOptions& options, Streams io, const std::function<int()>& work);

// How to read the data's rows: --threads, and for tests the size of the chunks each
// thread takes from the environment variable GRF_CHUNK_SIZE (bytes; tiny ones cut small
// tables into many chunks).
data::Reading reading_of(const FormDataOptions& options);

}  // namespace grf
