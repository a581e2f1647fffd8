// The expression language of a form's value expressions: parsed and resolved against a
// table's columns once, then evaluated for each row without parsing again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/lang/functions.h"
#include "data/value.h"

namespace data {

struct ExpressionEvaluation;

// How deeply an expression may nest: every recursive walk over a compiled expression (the
// evaluator, a translation) goes at most this many nodes deep, and the parser nests at
// most this many levels of parentheses, operators and calls. A 60-character form
// expression never reaches it; the bound keeps every walk far inside an 8 MB stack, even
// with the large frames of a sanitizer build.
constexpr int kMaxExpressionNesting = 100;

// One node of a compiled expression, for tools that read the tree (a translation into
// another language); the views stay valid as long as the expression is unchanged.
struct ExpressionNodeView {
  ExpressionOp op = ExpressionOp::kNumber;
  int arg_count = 0;
  int args[3] = {-1, -1, -1};  // node indices of the operands or arguments, in order
  double number = 0;           // kNumber
  std::string_view text;       // kText: the literal's bytes
  bool logical = false;        // kLogical
  int column = -1;             // kColumn: the column's index; an aggregate: its index
                               // among the expression's aggregates
};

// Why an expression cannot be compiled; position is the byte offset (from 0) it is about.
struct ExpressionProblem {
  std::size_t position = 0;
  std::string message;
};

class Expression {
 public:
  Expression();
  ~Expression();
  Expression(const Expression&) = delete;
  Expression& operator=(const Expression&) = delete;
  Expression(Expression&&) noexcept;
  Expression& operator=(Expression&&) noexcept;

  // Parses text and resolves its names against the columns (matched without regard to
  // a-z/A-Z case). False with the problem on a syntax error, an unknown or ambiguous name,
  // an unknown function or a wrong number of arguments, an aggregate inside another, or,
  // in an expression with aggregates, a column outside every aggregate.
  // With unresolved, a name that matches no column is not a problem: it is added to
  // unresolved as first spelled (once, whatever the case of its other spellings, and not
  // when unresolved holds it already), and read as the column columns.size() + its index
  // there, so that the expression compiles against columns and unresolved together.
  bool compile(std::string_view text, const std::vector<std::string>& columns,
               ExpressionProblem& problem, std::vector<std::string>* unresolved = nullptr);

  // The value for one row; cells[i] is the value of column i, and only the columns listed
  // by columns() are read. A text in the result stays valid until the next evaluate.
  Value evaluate(const Value* cells) {
    return only_column_ >= 0 ? cells[only_column_] : evaluate_tree(cells);
  }

  // The column the expression is alone (evaluate gives its cell as it is), or -1.
  int only_column() const { return only_column_; }

  // The aggregates (SUM, AVG, MIN and MAX of one argument, COUNT, MEDIAN): how many there are,
  // where the first one is written (a byte offset from 0), and the node of each, in the
  // order they are written. An expression with aggregates is computed in two stages: each
  // row gives every aggregate's argument a value (aggregate_argument), and once a
  // category's rows are aggregated, combine gives the expression's value from the
  // aggregates' values. evaluate reads an aggregate as no value. After a compile that
  // fails only on where aggregates stand (nested, or a column outside them), these still
  // tell of them, so that a caller may name the role that takes none.
  bool has_aggregates() const { return !aggregates_.empty(); }
  std::size_t aggregate_count() const { return aggregates_.size(); }
  std::size_t aggregate_position() const { return aggregate_position_; }
  int aggregate_node(std::size_t k) const { return aggregates_[k]; }
  ExpressionOp aggregate_op(std::size_t k) const;

  // The argument of aggregate k for one row (cells as for evaluate); COUNT(*) has none,
  // and gives true for every row.
  Value aggregate_argument(std::size_t k, const Value* cells);

  // The expression's value from the values of its aggregates, aggregates[k] that of
  // aggregate k (a number, or missing when it has none).
  Value combine(const Value* aggregates);

  // The columns the expression reads, each once, in the order they first appear.
  const std::vector<int>& columns() const { return columns_; }

  // The parsed tree of a compiled expression: its root node and each node by index.
  int root() const { return root_; }
  ExpressionNodeView node(int index) const;

  struct Node;

 private:
  friend struct ExpressionEvaluation;  // the evaluator's table of steps

  Value evaluate_tree(const Value* cells);
  Value eval(int node);
  Value join(Node& n);

  std::vector<Node> nodes_;
  std::vector<int> columns_;
  std::vector<int> aggregates_;
  std::size_t aggregate_position_ = 0;
  int root_ = -1;
  int only_column_ = -1;  // the column, when the expression is a column alone
  const Value* cells_ = nullptr;
  const Value* aggregate_values_ = nullptr;
};

// How a column is written in an expression: as it is when it is a plain name (letters,
// digits and '_', not starting with a digit), otherwise in backquotes.
std::string column_reference(std::string_view column);

}  // namespace data
