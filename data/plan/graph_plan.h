// How a graph's numbers are computed from its table: the rows read and computed here, or,
// for a grouped graph of a PostgreSQL table, one query whose groups the server computes,
// the rows being read after all when it cannot compute them exactly. The one entry from a
// command's options to the numbers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "data/compute/graph_computation.h"
#include "data/plan/postgres_push_down.h"
#include "data/source/open_table.h"
#include "data/sql/sql_graph.h"

namespace data {

// Whether a grouped graph of a PostgreSQL table is computed on the server: when it can be
// said exactly (auto), always (a graph that cannot be is refused), or never (the rows are
// read and computed here).
enum class PushDown { kAuto, kAlways, kNever };

// The words of the modes, in their order ("auto", "always", "never").
inline constexpr std::string_view kPushDownNames[] = {"auto", "always", "never"};

// The mode a word names; false when it names none.
bool push_down_named(std::string_view word, PushDown& mode);

// What a command says of the table its graph reads.
struct PlanOptions {
  std::string data;  // the table's path ("-" is standard input) or PostgreSQL name
  SourceOptions source;
  PushDown push_down = PushDown::kAuto;
  Reading reading;
};

class GraphPlan {
 public:
  // Opens the table (for a grouped graph of a PostgreSQL table whose format is not given,
  // unless never, the server's session), compiles the request's expressions against its
  // columns and decides how the numbers are computed: on the server when the graph can be
  // said exactly there, else from the rows. False with the problem, whose origin says
  // whether the form (its expressions; always meeting a graph that cannot be said) or the
  // data (it cannot be opened; a late column of JSON on standard input) is to blame.
  bool prepare(const GraphRequest& request, const PlanOptions& options, DataProblem& problem);

  // The series and kind once prepared; complete once run.
  const GraphNumbers& numbers() const { return computation_.numbers(); }

  // Wraps the source that prepare opened to read the rows (none when the server computes
  // the groups, or after a failed prepare).
  void wrap_source(
      const std::function<std::unique_ptr<TableSource>(std::unique_ptr<TableSource>)>& wrap);

  // Computes the numbers: on the server, falling back (unless always) to reading every row
  // when it does not take the query or some rows need what only grf computes exactly, or
  // from the rows. Warnings and points go to callbacks; with strict the first missing
  // value is a problem. False with the problem.
  bool run(const NumbersCallbacks& callbacks, bool strict, DataProblem& problem);

 private:
  bool prepare_push_down(const GraphRequest& request, DataProblem& problem);
  bool open_rows(DataProblem& problem);

  PlanOptions options_;
  std::unique_ptr<TableSource> source_;
  GraphComputation computation_;
  // With the groups computed on the server, its session and the query it runs.
  std::unique_ptr<PostgresGroups> groups_;
  SqlGraphQuery query_;
};

// The query that gives a grouped graph's numbers on a PostgreSQL server: for the columns
// of the table or query as the database named by data says when data is given, else for
// columns of any type, named as the request's expressions first spell them. False with
// the problem (of the data when it cannot be read; of the form when the graph cannot be
// said exactly there).
bool graph_query(const GraphRequest& request, const std::string& data, const std::string& table,
                 const std::string& query, SqlGraphQuery& out, DataProblem& problem);

}  // namespace data
