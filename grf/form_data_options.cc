// The source options of grf data, render and export.
#include "grf/form_data_options.h"

#include <sched.h>
#include <stdlib.h>

#include <CLI/CLI.hpp>
#include <new>

#include "grf/option_values.h"
#include "io/static_text.h"

using data::SourceOptions;

namespace grf {

namespace {

// The separator as given: one character, or "\t" for a tab; 0 when none was given.
char separator_of(const std::string& given) {
  // The two characters backslash and t stand for a tab, as a shell passes them on. Otherwise the
  // first byte is the whole separator, separator_problem having refused longer texts.
  return given == "\\t" ? '\t' : given.empty() ? 0 : given[0];
}

// Written as a CLI11 check: an empty result accepts the value, any other text is the error shown.
// Size counts bytes, so a character that takes two in UTF-8 is refused, and so is an empty
// separator.
std::string separator_problem(const std::string& s) {
  if (s != "\\t" && s.size() != 1) return "the separator is one character, or \\t";
  if (s == "\"" || s == "\n" || s == "\r") return "a quote or line end cannot separate fields";
  return {};
}

}  // namespace

// The parser stores values straight into o, which must therefore outlive the parse and not move.
// Help lists options in the order they are declared here, so moving a call changes the help text.
void add_source_options(CLI::App& command, FormDataOptions& o, SourceRules rules,
                        const std::function<void()>& own_options) {
  command.add_option("FORM", o.form, "The graph form")->required();
  CLI::Option* data = command.add_option(
      "--data", o.data,
      "The table to read (- for standard input): " +
          std::string(io::kListed<data::kTableFormatShownNames>) +
          ", perhaps gzip- or zstd-compressed; or a PostgreSQL database, postgresql://... or "
          "postgresql:KEYWORDS");
  if (!rules.data_optional) data->required();
  command
      .add_option("--data-format", o.data_format,
                  "Read the table as " + std::string(io::kListed<data::kTableFormatNames>) +
                      " (default: told by its first bytes and its name)")
      ->check(one_of(
          std::vector<std::string>(data::kTableFormatNames.begin(), data::kTableFormatNames.end())))
      ->needs(data);
  CLI::Option* table = command.add_option("--table", o.table,
                                          "SQLite, PostgreSQL: the table to read ([SCHEMA.]NAME)");
  CLI::Option* query = command.add_option(
      "--query", o.query, "SQLite, PostgreSQL: the SELECT to read instead of a table");
  // One call is enough: CLI11 applies an exclusion in both directions.
  query->excludes(table);
  // Where --data is required these two conditions hold anyway; they matter only when it may be
  // left out.
  if (rules.data_optional) {
    table->needs(data);
    query->needs(data);
  }
  command
      .add_option("--separator", o.separator,
                  "CSV: the field separator, one character or \\t (a comma, or a tab for .tsv)")
      ->check(separator_problem);
  command.add_flag("--strict", o.strict, "Turn every warning into an error");
  command.add_option("--max-categories", o.max_categories,
                     "The most categories or pie slices the X expression may give (default "
                     "10000; 0: no limit)");
  command
      .add_option("--timeout", o.timeout,
                  "Stop with an error when reading the data takes longer than SECONDS")
      ->option_text("SECONDS")
      ->check(CLI::NonNegativeNumber);
  command
      .add_option("--threads", o.threads,
                  "How many threads read a CSV table (default: the processors grf may use)")
      ->type_name("N")
      ->check([](const std::string& n) {
        // The digits and the length are tested before std::stoi, which therefore sees at most 9999
        // and cannot overflow. Then 1 and 1024 pass, 0 and 1025 do not.
        return n.find_first_not_of("0123456789") == std::string::npos && n.size() <= 4 &&
                       std::stoi(n) >= 1 && std::stoi(n) <= 1024
                   ? std::string()
                   : std::string("the number of threads is from 1 to 1024");
      });
  command
      .add_option("--push-down", o.push_down,
                  "PostgreSQL: compute a bar, line, step or pie graph's numbers on the server as "
                  "one query when that is exact (auto, the default), always so or refuse "
                  "(always), or from every row (never)")
      ->check(one_of({std::begin(data::kPushDownNames), std::end(data::kPushDownNames)}));
  // The default is an empty std::function, and calling one throws, hence the test.
  if (own_options) own_options();
  std::string out_help =
      rules.picture
          ? "The picture to write (- for standard output); replaced only on success"
          : "The file to write (- or left out: standard output); replaced only on success";
  CLI::Option* out = command.add_option("-o,--output", o.out, out_help);
  if (rules.picture) out->required();
}

SourceOptions source_options(const FormDataOptions& o) {
  // The values are matched to the members of SourceOptions by position, so this order must follow
  // the declaration there.
  return {data::table_format_named(o.data_format), separator_of(o.separator), o.table, o.query,
          data::Deadline::after_seconds(o.timeout)};
}

data::PlanOptions plan_options(const FormDataOptions& o) {
  data::PlanOptions p;
  p.data = o.data;
  p.source = source_options(o);
  // A word given on the command line has already been checked against kPushDownNames.
  data::push_down_named(o.push_down, p.push_down);
  p.reading = reading_of(o);
  return p;
}

int run_within_memory(const FormDataOptions& o, Streams io, const std::function<int()>& work) {
  // Only a failed allocation is caught; other exceptions pass through. Pending output is dropped
  // before the report, so half a result is not sent along with status 1.
  try {
    return work();
  } catch (const std::bad_alloc&) {
    io.out.discard();
    io.err.report(o.form, "out of memory; a smaller table, a coarser X or shorter texts need less");
    return 1;
  }
}

data::Reading reading_of(const FormDataOptions& o) {
  data::Reading r;
  r.threads = o.threads;
  if (r.threads == 0) {
    cpu_set_t set;
    // This counts the processors the process is allowed, not those of the machine: confined to two
    // of eight, it reads with two threads. If the call fails, one thread is used.
    r.threads = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    if (r.threads == 0) r.threads = 1;
  }
  if (const char* size = getenv("GRF_CHUNK_SIZE")) {
    char* end = nullptr;
    unsigned long long n = strtoull(size, &end, 10);
    // The whole text must be a number above zero: 64 is taken, while 64k, 0 and an empty value
    // leave the default chunk size in place without a message.
    if (end != size && *end == 0 && n > 0) r.chunk_size = static_cast<std::size_t>(n);
  }
  return r;
}

}  // namespace grf
