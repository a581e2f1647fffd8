// The grouped query of a graph, built in steps: the request checked, its X said, each
// series' values for the row and what its groups keep of them, then the query that groups
// the rows, around which the categories are ordered or a pie's slices decided.
#include "data/sql/sql_graph.h"

#include <string_view>
#include <utility>

#include "data/sql/sql_order.h"
#include "data/sql/sql_pie.h"
#include "data/sql/sql_text.h"

namespace data {

namespace {

// How the first reason among rows is kept: with rows numbered, that of the first row.
std::string first_reason(const std::string& why, bool numbered) {
  return numbered ? "min(grf_row * 16 + " + why + ")" : "min(" + why + ")";
}

// A value that is a column of a number type as it is. The planner puts a value computed
// for the row in the place of every reference to it, so that each aggregate over it
// computes it again; a column costs nothing, so the aggregates read the column itself and
// leave out the rows in which it has no value by their filters.
enum class AsIs { kNo, kWhole, kDouble };

struct ColumnAsIs {
  AsIs kind = AsIs::kNo;
  std::string value;  // the row's column: an integer as a bigint
};

ColumnAsIs column_as_is(const SqlValues& values, const Expression& e, int index,
                        const std::vector<SqlColumnType>& types) {
  ExpressionNodeView n = e.node(index);
  if (n.op != ExpressionOp::kColumn || types.empty()) return {};
  std::string column = "s." + values.column_name(n.column);
  switch (types[static_cast<std::size_t>(n.column)]) {
    case SqlColumnType::kInteger:
      return {AsIs::kWhole, values.dialect().cast(column, SqlType::kBigInt)};
    case SqlColumnType::kBigInt:
      return {AsIs::kWhole, column};
    case SqlColumnType::kDouble:
      return {AsIs::kDouble, column};
    case SqlColumnType::kAny:
    case SqlColumnType::kLogical:
    case SqlColumnType::kReal:
    case SqlColumnType::kNumeric:
    case SqlColumnType::kText:
    case SqlColumnType::kOther:
      break;
  }
  return {};
}

// The condition under which a column v as it is has a number: a double's NaN and
// infinities are none. Empty: whenever it is not NULL.
std::string present_as_is(const SqlDialect& d, const std::string& v, AsIs kind) {
  return kind == AsIs::kDouble ? "abs(" + v + ") < " + d.infinity(false) : "";
}

// The aggregate over the rows in which present holds.
std::string only_where(const SqlDialect& d, const std::string& aggregate,
                       const std::string& present) {
  return present.empty() ? aggregate : d.filtered(aggregate, present);
}

// The rows a column v as it is leaves without a value, and the first reason among them: a
// NULL's, or a double's that is no finite number, told apart by counts of the group.
std::pair<std::string, std::string> missing_as_is(const SqlDialect& d, const std::string& v,
                                                  AsIs kind, bool numbered) {
  std::string present = only_where(d, "count(" + v + ")", present_as_is(d, v, kind));
  struct Reason {
    Missing why;
    std::string rows, condition;
  };
  std::vector<Reason> reasons = {{Missing::kNull, "count(*) - count(" + v + ")", v + " IS NULL"}};
  if (kind == AsIs::kDouble) {
    reasons.push_back({Missing::kOutOfRange, "count(" + v + ") - " + present,
                       "NOT " + present_as_is(d, v, kind)});
  }
  std::string first;
  for (const Reason& r : reasons) {
    std::string why = std::to_string(static_cast<int>(r.why));
    first += (first.empty() ? "least(" : ", ") +
             (numbered ? d.filtered("min(grf_row)", r.condition) + " * 16 + " + why
                       : "(CASE WHEN " + r.rows + " > 0 THEN " + why + " END)");
  }
  return {"count(*) - " + present, first + ")"};
}

// The rows of a sum that its doubles cannot give exactly (see add_term_aggregates): of
// whole values whose magnitudes add up beyond 2^53, or of others that cancel most of it.
std::string cancelling_rows(const SqlValues& values, const std::string& whole,
                            const std::string& scaled, const std::string& magnitude,
                            const std::string& count) {
  return "(CASE WHEN " + whole + " THEN (CASE WHEN " + magnitude + " > " +
         values.power_of_two(53 - 64) + " THEN " + count + " ELSE 0 END) WHEN abs(" + scaled +
         ") * 1024 < " + magnitude + " THEN " + count + " ELSE 0 END)";
}

// The grouped query's columns by name, laid out as SqlGraphQuery says, for the query
// around it; then grf_ex, whether a row explodes the slice, when the explode expression has
// no aggregate.
std::vector<std::string> group_columns(const SqlGraphQuery& q, std::size_t slots) {
  std::vector<std::string> names = {"xk", "xv", "xw", "rows", "first", "bad"};
  for (std::size_t i = 1; i <= slots; ++i) {
    names.push_back("m" + std::to_string(i));
    names.push_back("f" + std::to_string(i));
  }
  for (std::size_t j = 0; j < q.terms.size(); ++j) {
    std::string t = std::to_string(j);
    names.push_back("grf_n" + t);
    switch (sql_term(q.terms[j])) {
      case SqlTerm::kSum:
      case SqlTerm::kAverage:
        names.insert(names.end(), {"grf_w" + t, "grf_s" + t, "grf_t" + t});
        break;
      case SqlTerm::kMinimum:
      case SqlTerm::kMaximum:
        names.push_back("grf_e" + t);
        break;
      case SqlTerm::kMiddle:
        names.insert(names.end(), {"grf_lo" + t, "grf_hi" + t});
        break;
      case SqlTerm::kCount:
      case SqlTerm::kNone:
        break;
    }
  }
  if (q.explode_by_rows) names.push_back("grf_ex");
  return names;
}

// Why the request's rows cannot be grouped by the query, or empty.
std::string request_refusal(const GraphRequest& request, const std::vector<std::string>& columns,
                            bool numbered) {
  if (rows_are_points(request.kind)) {
    return "a " + std::string(request.type_name) +
           " graph shows every point, which only its rows give";
  }
  if (request.x.text.empty()) {
    return request.kind == GraphKind::kPie
               ? "without a slices expression every row is its own slice"
               : "without an x expression every row is its own category";
  }
  for (std::size_t i = 0; i < columns.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (columns[i] == columns[j]) return "two columns are named " + columns[i];
    }
    if (numbered && columns[i] == "grf_row") {
      return "a column is named grf_row, the name the query numbers its rows by";
    }
  }
  return {};
}

// One graph's translation, step by step.
class GraphTranslation {
 public:
  GraphTranslation(const SqlDialect& dialect, const GraphRequest& request,
                   const std::vector<std::string>& columns, const std::vector<SqlColumnType>& types,
                   bool numbered, SqlGraphQuery& out)
      : d_(dialect),
        request_(request),
        columns_(columns),
        types_(types),
        numbered_(numbered),
        out_(out),
        values_(dialect, columns, types) {}

  bool run(const std::string& from, std::string& refusal) {
    out_ = SqlGraphQuery{};
    refusal = request_refusal(request_, columns_, numbered_);
    if (!refusal.empty()) return false;
    if (!translate_x(refusal)) return false;
    pie_ = request_.kind == GraphKind::kPie;
    series_ = pie_ ? 1 : request_.y.size();
    out_.series = series_;
    slots_.assign(request_.y.begin(), request_.y.begin() + series_);
    explode_ = pie_ && !request_.explode.text.empty();
    if (explode_) slots_.push_back(request_.explode);
    compiled_.resize(slots_.size());
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (!translate_series(i, refusal)) return false;
    }
    pie_expressions_.explode_from =
        out_.terms.size() -
        (pie_expressions_.explode != nullptr ? pie_expressions_.explode->aggregate_count() : 0);
    add_missing_counts();
    add_term_aggregates();
    return wrap(grouped_query(from), refusal);
  }

 private:
  // The X: compiled and said, or a column as it is to group by.
  bool translate_x(std::string& refusal) {
    if (!compile_slot(request_, request_.x, true, columns_, x_, refusal)) return false;
    // An X that is a column as it is: the rows are grouped by the column, so that a table
    // partitioned by it is grouped partition by partition (on each shard of a table spread
    // over servers), and its value is computed once for each group.
    ExpressionNodeView x_root = x_.node(x_.root());
    // (Of a type known to have an equality: not any other type, json has none.)
    x_column_ = x_root.op == ExpressionOp::kColumn && !types_.empty() &&
                types_[static_cast<std::size_t>(x_root.column)] != SqlColumnType::kOther;
    Sql xv;
    if (x_column_) {
      xv = values_.column_value(x_root.column, "gx");
      x_column_name_ = values_.column_name(x_root.column);
    } else if (!values_.node(x_, x_.root(), xv)) {
      refusal = refused(request_.x, values_.refusal);
      return false;
    }
    // (A value's w is NULL whenever it has one, its t when it is no text, its n when it is
    // no number or logical.)
    x_kinds_ = xv.kinds & ~kMissingKind;
    std::string logical_text = "(CASE WHEN " + xv.number + " <> 0 THEN 't' ELSE 'f' END)";
    std::string xt = x_kinds_ == kTextKind ? xv.text
                     // (A double the server writes as its shortest text, and which a shard
                     // can group by: a cast to text is not sent to one.)
                     : x_kinds_ == kNumberKind ? xv.number
                     : x_kinds_ == kLogicalKind
                         ? logical_text
                         : "(CASE WHEN " + xv.kind + " = 1 THEN " + xv.text + " WHEN " + xv.kind +
                               " = 2 THEN " + d_.cast(xv.number, SqlType::kText) + " WHEN " +
                               xv.kind + " = 3 THEN " + logical_text + " END)";
    x_sql_ = xv.kind + " AS xk, " + xt + " AS xv, " + xv.why + " AS xw";
    bads_ = {xv.inexact};
    return true;
  }

  // Series i (or the explode expression, after the series): its values for the row and
  // what the groups keep of them.
  bool translate_series(std::size_t i, std::string& refusal) {
    const ExpressionSlot& slot = slots_[i];
    bool is_explode = explode_ && i == series_;
    Expression& e = compiled_[i];
    if (!compile_slot(request_, slot, false, columns_, e, refusal)) return false;
    std::string w = "w" + std::to_string(i + 1);
    bool done = !e.has_aggregates() ? add_row_series(e, is_explode, w)
                                    : add_aggregate_series(e, is_explode, w);
    if (!done) refusal = refused(slot, values_.refusal);
    if (done && pie_ && e.has_aggregates()) {
      // A pie's size and explode expressions with aggregates, said over its slices too.
      (is_explode ? pie_expressions_.explode : pie_expressions_.size) = &e;
      (is_explode ? pie_expressions_.explode_slot : pie_expressions_.size_slot) = &slot;
    }
    return done;
  }

  // A term of the series: its values for the row as the row's column value.
  void add_term(ExpressionOp op, bool whole, AsIs as_is) {
    out_.terms.push_back(op);
    terms_sql_.push_back("v" + std::to_string(out_.terms.size() - 1));
    whole_terms_.push_back(whole);
    as_is_terms_.push_back(as_is);
  }

  // An expression without aggregates: its values summed, or whether a row explodes its
  // slice.
  bool add_row_series(const Expression& e, bool is_explode, const std::string& w) {
    ColumnAsIs p = is_explode ? ColumnAsIs{} : column_as_is(values_, e, e.root(), types_);
    if (p.kind != AsIs::kNo) {
      std::string value = "v" + std::to_string(out_.terms.size());
      row_columns_.push_back(p.value + " AS " + value);
      add_term(ExpressionOp::kSum, p.kind == AsIs::kWhole, p.kind);
      missing_sql_.push_back(missing_as_is(d_, value, p.kind, numbered_));
      return true;
    }
    Sql v;
    if (!values_.node(e, e.root(), v)) return false;
    if (is_explode) {
      auto [truth, bad] = values_.truth_of(v);
      out_.explode_by_rows = true;
      row_columns_.push_back("(CASE WHEN " + v.kind + " <> 0 THEN " + truth + " END) AS ex");
      bads_.push_back(either(v.inexact, "(" + v.kind + " <> 0 AND " + bad + ")"));
      explode_sql_ = d_.any_row("ex");
    } else {
      v = values_.number_of(v);
      bads_.push_back(v.inexact);
      std::string value = "v" + std::to_string(out_.terms.size());
      row_columns_.push_back(number_or_null(v) + " AS " + value);
      add_term(ExpressionOp::kSum, !v.integer.empty(), AsIs::kNo);
    }
    row_columns_.push_back("(CASE WHEN " + v.kind + " = 0 AND " + v.why + " NOT IN (8, 9) THEN " +
                           v.why + " END) AS " + w);
    missing_sql_.push_back({"count(" + w + ")", first_reason(w, numbered_)});
    return true;
  }

  // An expression with aggregates: each aggregate's argument for the row.
  bool add_aggregate_series(const Expression& e, bool is_explode, const std::string& w) {
    if (is_explode) out_.explode_by_terms = true;
    // The first reason among the aggregates' arguments that have none: a row is counted
    // once however many it misses.
    std::string reason = d_.cast("NULL", SqlType::kInteger);
    std::vector<bool> whole(e.aggregate_count(), true);
    std::vector<AsIs> as_is(e.aggregate_count(), AsIs::kNo);
    // The aggregates whose rows without a value the series counts (COUNT counts them).
    std::size_t counted = 0, last_counted = 0;
    for (std::size_t k = 0; k < e.aggregate_count(); ++k) {
      ExpressionOp op = e.aggregate_op(k);
      if (op != ExpressionOp::kCountAll && op != ExpressionOp::kCount) {
        ++counted;
        last_counted = k;
      }
    }
    for (std::size_t k = e.aggregate_count(); k-- > 0;) {
      ExpressionOp op = e.aggregate_op(k);
      std::string value = "v" + std::to_string(out_.terms.size() + k);
      if (op == ExpressionOp::kCountAll) {
        row_columns_.push_back("1 AS " + value);
        continue;
      }
      ExpressionNodeView agg = e.node(e.aggregate_node(k));
      ColumnAsIs p = column_as_is(values_, e, agg.args[0], types_);
      if (p.kind != AsIs::kNo) {
        as_is[k] = p.kind;
        whole[k] = p.kind == AsIs::kWhole;
        row_columns_.push_back(p.value + " AS " + value);
        if (op == ExpressionOp::kCount || counted == 1) continue;
      }
      // (A column's value as it is too when the rows of several are counted: a row is
      // counted once, by the first reason in it.)
      Sql v;
      if (!values_.node(e, agg.args[0], v)) return false;
      if (op == ExpressionOp::kCount) {
        bads_.push_back(v.inexact);
        row_columns_.push_back("(CASE WHEN " + v.kind + " <> 0 THEN 1 END) AS " + value);
        continue;
      }
      v = values_.number_of(v);
      bads_.push_back(v.inexact);
      if (p.kind == AsIs::kNo) {
        whole[k] = !v.integer.empty();
        row_columns_.push_back(number_or_null(v) + " AS " + value);
      }
      reason = "(CASE WHEN " + v.kind + " = 0 AND " + v.why + " NOT IN (8, 9) THEN " + v.why +
               " ELSE " + reason + " END)";
    }
    for (std::size_t k = 0; k < e.aggregate_count(); ++k) {
      add_term(e.aggregate_op(k), whole[k], as_is[k]);
    }
    if (counted == 1 && as_is[last_counted] != AsIs::kNo) {
      missing_sql_.push_back(
          missing_as_is(d_, terms_sql_[terms_sql_.size() - e.aggregate_count() + last_counted],
                        as_is[last_counted], numbered_));
      return true;
    }
    row_columns_.push_back(reason + " AS " + w);
    missing_sql_.push_back({"count(" + w + ")", first_reason(w, numbered_)});
    return true;
  }

  // Each series' rows without a value and the first reason among them, as the grouped
  // query's columns.
  void add_missing_counts() {
    for (std::size_t i = 0; i < missing_sql_.size(); ++i) {
      outer_.push_back(missing_sql_[i].first + " AS m" + std::to_string(i + 1));
      outer_.push_back(missing_sql_[i].second + " AS f" + std::to_string(i + 1));
    }
  }

  // What each group keeps of each term: the count of its values, and their sum (SUM,
  // AVG), extreme (MIN, MAX) or two middle values (MEDIAN, whose median is theirs).
  void add_term_aggregates() {
    for (std::size_t j = 0; j < out_.terms.size(); ++j) {
      const std::string& v = terms_sql_[j];
      std::string present = present_as_is(d_, v, as_is_terms_[j]);
      std::string count = only_where(d_, "count(" + v + ")", present);
      outer_.push_back(count);
      switch (sql_term(out_.terms[j])) {
        case SqlTerm::kSum:
        case SqlTerm::kAverage:
          add_sum(j, present, count);
          break;
        case SqlTerm::kMinimum:
          outer_.push_back(only_where(d_, "min(" + v + ")", present));
          break;
        case SqlTerm::kMaximum:
          outer_.push_back(only_where(d_, "max(" + v + ")", present));
          break;
        case SqlTerm::kMiddle:
          outer_.push_back(only_where(d_, d_.middle_value(v, false), present));
          outer_.push_back(only_where(d_, d_.middle_value(v, true), present));
          break;
        case SqlTerm::kCount:
        case SqlTerm::kNone:
          break;
      }
    }
    if (out_.explode_by_rows) outer_.push_back(explode_sql_);
  }

  // The sum of term j: of whole values, as an integer; of others, as doubles scaled by
  // 2^-64 so that no sum overflows (and tiny ones apart, which the scaling would lose).
  // Whole values up to 2^53 whose magnitudes add up to at most 2^53 are added exactly so;
  // such ones beyond, or others that cancel most of their magnitude (too few digits would
  // be left), make their rows inexact.
  void add_sum(std::size_t j, const std::string& present, const std::string& count) {
    const std::string& v = terms_sql_[j];
    if (whole_terms_[j]) {
      outer_.push_back("sum(" + v + ")");
      outer_.push_back(d_.cast("NULL", SqlType::kDouble));
      outer_.push_back(d_.cast("NULL", SqlType::kDouble));
      return;
    }
    std::string scale = " * " + values_.power_of_two(-64);
    std::string big = "abs(" + v + ") >= " + values_.power_of_two(-900);
    std::string scaled, magnitude, whole;
    if (as_is_terms_[j] == AsIs::kDouble) {
      // Of a column, the positive and the negative ones apart, which give both with fewer
      // tests in each row.
      std::string positive =
          "coalesce(" +
          d_.filtered("sum(" + v + scale + ")", v + " >= " + values_.power_of_two(-900) + " AND " +
                                                    v + " < " + d_.infinity(false)) +
          ", 0)";
      std::string negative =
          "coalesce(" +
          d_.filtered("sum(" + v + scale + ")", v + " <= -" + values_.power_of_two(-900) + " AND " +
                                                    v + " > " + d_.infinity(true)) +
          ", 0)";
      scaled = "(" + positive + " + " + negative + ")";
      magnitude = "(" + positive + " - " + negative + ")";
      // (The server's NaN equals its trunc, as an infinity does: neither is counted.)
      whole = d_.filtered("count(*)", v + " <> trunc(" + v + ") OR (abs(" + v + ") > " +
                                          values_.power_of_two(53) + " AND " + present + ")") +
              " = 0";
    } else {
      scaled = d_.filtered("sum(" + v + scale + ")", big);
      magnitude = d_.filtered("sum(abs(" + v + ")" + scale + ")", big);
      whole =
          d_.all_rows(v + " = trunc(" + v + ") AND abs(" + v + ") <= " + values_.power_of_two(53));
    }
    outer_.push_back(d_.cast("NULL", SqlType::kNumeric));
    outer_.push_back(scaled);
    outer_.push_back(d_.filtered("sum(" + v + ")", "NOT (" + big + ")"));
    cancelling_.push_back(cancelling_rows(values_, whole, scaled, magnitude, count));
  }

  // The query that groups the rows of from by their X.
  std::string grouped_query(const std::string& from) const {
    std::string bad;
    for (const std::string& b : bads_) bad = bad.empty() ? b : either(bad, b);
    std::string sql = "SELECT " + (x_column_ ? x_sql_ : "xk, xv, xw") + ", count(*) AS rows, ";
    sql += numbered_ ? "min(grf_row) AS first" : d_.cast("NULL", SqlType::kBigInt) + " AS first";
    sql += bad == "false" ? ", 0" : ", " + d_.filtered("count(*)", "bad");
    for (const std::string& c : cancelling_) sql += "\n  + " + c;
    sql += " AS bad";
    for (const std::string& o : outer_) sql += ",\n  " + o;
    sql += "\nFROM (SELECT " + (x_column_ ? "" : x_sql_ + ",\n  ") + bad + " AS bad";
    if (x_column_) sql += ", s." + x_column_name_ + " AS gx";
    if (numbered_) sql += ", grf_row";
    for (const std::string& c : row_columns_) sql += ",\n  " + c;
    sql += "\nFROM ";
    sql += numbered_ ? "(SELECT row_number() OVER () AS grf_row, q.* FROM " + from + " AS q) AS s"
                     : from + " AS s";
    for (const std::string& l : values_.laterals) sql += "\n" + l;
    sql += x_column_ ? "\n) AS r\nGROUP BY gx" : "\n) AS r\nGROUP BY xk, xv, xw";
    return sql;
  }

  // Around the grouped query, the groups put in the graph's order, or a pie's slices
  // decided.
  bool wrap(const std::string& grouped, std::string& refusal) {
    std::vector<std::string> names = group_columns(out_, slots_.size());
    std::string head = "WITH grf_groups (";
    for (const std::string& name : names) head += (name == names[0] ? "" : ", ") + name;
    std::string tail;
    if (!pie_) {
      tail = ordered_categories(d_, names, x_kinds_, numbered_);
    } else if (!pie_slices(d_, names, out_, x_kinds_, numbered_, pie_expressions_, tail, refusal)) {
      return false;
    }
    out_.slices = pie_;
    out_.sql = head + ") AS (\n" + grouped + "\n" + tail;
    return true;
  }

  const SqlDialect& d_;
  const GraphRequest& request_;
  const std::vector<std::string>& columns_;
  const std::vector<SqlColumnType>& types_;
  bool numbered_;
  SqlGraphQuery& out_;
  SqlValues values_;

  Expression x_;
  bool x_column_ = false;      // grouped by a column as it is
  std::string x_column_name_;  // that column's
  unsigned x_kinds_ = 0;
  std::string x_sql_;  // the X's xk, xv and xw

  bool pie_ = false;
  bool explode_ = false;
  std::size_t series_ = 0;
  std::vector<ExpressionSlot> slots_;  // the series', then the explode expression's
  std::vector<Expression> compiled_;
  PieExpressions pie_expressions_;

  std::vector<std::string> bads_;         // each value's inexact rows
  std::vector<std::string> row_columns_;  // the inner query's, after x's
  std::vector<std::string> outer_;        // the grouped query's, after the fixed ones
  std::vector<std::string> terms_sql_;    // each term's column of the inner query
  std::vector<std::string> cancelling_;   // the rows of sums that cancel, as inexact
  std::vector<bool> whole_terms_;         // whether a term's values are all whole numbers
  std::vector<AsIs> as_is_terms_;         // whether a term's values are a column as it is
  // Each series' rows without a value, and the first reason among them.
  std::vector<std::pair<std::string, std::string>> missing_sql_;
  std::string explode_sql_;
};

}  // namespace

std::string sql_from(const std::string& table, const std::string& query) {
  auto quoted = [](std::string_view name) { return sql_identifier(name); };
  if (table.empty()) return "(" + query + "\n)";
  std::size_t dot = table.find('.');
  if (dot == std::string::npos) return quoted(table);
  return quoted(std::string_view(table).substr(0, dot)) + "." +
         quoted(std::string_view(table).substr(dot + 1));
}

bool translate_graph(const GraphRequest& request, const std::vector<std::string>& columns,
                     const std::vector<SqlColumnType>& types, const std::string& from,
                     bool numbered, SqlGraphQuery& out, std::string& refusal,
                     const SqlDialect& dialect) {
  return GraphTranslation(dialect, request, columns, types, numbered, out).run(from, refusal);
}

}  // namespace data
