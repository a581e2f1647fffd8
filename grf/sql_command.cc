// grf sql: the one PostgreSQL query that gives a grouped graph's numbers, as grf data runs
// it on a PostgreSQL source.
#include <CLI/CLI.hpp>

#include "data/plan/postgres_push_down.h"
#include "data/source/postgres_name.h"
#include "data/sql/sql_graph.h"
#include "form/form_file.h"
#include "grf/command_table.h"
#include "grf/data_command.h"
#include "grf/load.h"
#include "vega/vega_chart.h"

namespace grf {

namespace {

struct SqlOptions {
  std::string form;
  std::string data;
  std::string table;
  std::string query;
};

int run_sql(const SqlOptions& o, Streams io) {
  if (o.table.empty() == o.query.empty()) {
    io.err.report(o.form, "the query reads a table: give --table NAME or --query SELECT...");
    return 1;
  }
  form::FormFile file;
  form::GraphForm record;
  if (!load_form(o.form, form::Access::kRead, file, record, io.err)) return 1;
  data::GraphRequest request = graph_request(record);
  if (std::string lacks = data::request_lacks(request); !lacks.empty()) {
    io.err.report(o.form, lacks);
    return 1;
  }
  std::vector<std::string> columns;
  std::vector<data::SqlColumnType> types;
  std::string from = data::sql_from(o.table, data::without_end(o.query));
  std::string problem;
  if (!o.data.empty()) {
    // The columns and their types as the server says: the query grf data would run there.
    data::PostgresGroups groups;
    if (!groups.open(o.data, o.table, o.query, {}, problem)) {
      io.err.report_escaped(data::without_password(o.data), problem);
      return 1;
    }
    columns = groups.columns();
    types = groups.types();
  } else if (!vega::bound_columns(request, columns, problem)) {
    // Without the database every name is a column, of any type, named as first spelled.
    io.err.report_escaped(o.form, problem);
    return 1;
  }
  data::SqlGraphQuery query;
  if (!data::translate_graph(request, columns, types, from, o.table.empty(), query, problem)) {
    io.err.report_escaped(o.form, "the graph cannot be computed on the server exactly: " + problem);
    return 1;
  }
  io.out.put(query.sql);
  io.out.put(";\n");
  return 0;
}

void add_sql_options(CLI::App& command, SqlOptions& o) {
  command.add_option("FORM", o.form, "The graph form")->required();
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
