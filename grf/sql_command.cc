// grf sql: the one PostgreSQL query that gives a grouped graph's numbers, as grf data runs
// it on a PostgreSQL source.
#include <CLI/CLI.hpp>

#include "data/plan/graph_plan.h"
#include "data/source/postgres_name.h"
#include "form/form_file.h"
#include "grf/command_table.h"
#include "grf/data_command.h"
#include "grf/load.h"

namespace grf {

namespace {

struct SqlOptions {
  std::string form;
  std::string data;
  std::string table;
  std::string query;
};

int run_sql(const SqlOptions& o, Streams io) {
  // Exactly one must be non-empty: --table t alone compares false with true and passes, while
  // neither, or both, compare equal and are refused. An option given as an empty text counts as
  // not given.
  if (o.table.empty() == o.query.empty()) {
    io.err.report(o.form, "the query reads a table: give --table NAME or --query SELECT...");
    return 1;
  }
  form::FormFile file;
  form::GraphForm record;
  if (!load_form(o.form, form::Access::kRead, file, record, io.err)) return 1;
  data::GraphRequest request = graph_request(record);
  // A form that lacks what the request needs is reported here, before graph_query is handed the
  // database.
  if (std::string lacks = data::request_lacks(request); !lacks.empty()) {
    io.err.report(o.form, lacks);
    return 1;
  }
  data::SqlGraphQuery query;
  data::DataProblem p;
  if (!data::graph_query(request, o.data, o.table, o.query, query, p)) {
    // A problem of the form is reported under the form's path, any other under the data source,
    // which goes through without_password because a connection string can carry one.
    io.err.report_escaped(
        p.origin == data::DataProblem::kForm ? o.form : data::without_password(o.data), p.message);
    return 1;
  }
  io.out.put(query.sql);
  io.out.put(";\n");
  return 0;
}

void add_sql_options(CLI::App& command, SqlOptions& o) {
  command.add_option("FORM", o.form, "The graph form")->required();
  // Kept so that --query can exclude it: both together fail while the command line is parsed, but
  // giving neither does not, which leaves that case to run_sql.
  CLI::Option* table = command.add_option("--table", o.table,
                                          "The PostgreSQL table the query reads ([SCHEMA.]NAME)");
  command.add_option("--query", o.query, "The SELECT the query reads instead of a table")
      ->excludes(table);
  command.add_option("--data", o.data,
                     "The PostgreSQL database (postgresql://... or postgresql:KEYWORDS) whose "
                     "column types the query is written for; without it, for columns of any "
                     "type, named as the form spells them");
}

}  // namespace

constinit const Command kSqlCommand = command_entry<SqlOptions, add_sql_options, run_sql>(
    "sql", "Print the one PostgreSQL query that gives a bar, line, step or pie graph's numbers");

}  // namespace grf
