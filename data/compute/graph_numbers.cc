// The request's own rules: what a graph kind accumulates, its expressions compiled one at
// a time, and whether it gives anything to draw.
#include "data/compute/graph_numbers.h"

namespace data {

namespace {

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

Accumulation accumulation_of(GraphKind kind) {
  switch (kind) {
    case GraphKind::kPie:
      return Accumulation::kSlices;
    case GraphKind::kScatter:
      return Accumulation::kPoints;
    case GraphKind::kRegression:
      return Accumulation::kPointsAndFits;
    case GraphKind::kBar:
    case GraphKind::kLine:
    case GraphKind::kStep:
      // These three share the return after the switch, which also answers for a value that is none
      // of the enumerators.
      break;
  }
  return Accumulation::kGroupedSums;
}

bool compile_slot(const GraphRequest& request, const ExpressionSlot& slot, bool is_x,
                  const std::vector<std::string>& columns, Expression& expression,
                  std::string& problem, std::vector<std::string>* unresolved) {
  ExpressionProblem p;
  bool compiled = expression.compile(slot.text, columns, p, unresolved);
  // Aggregates are for the values of grouped graphs: their Y, a pie's size and explode.
  bool points = rows_are_points(request.kind);
  // Asked only once compile has run, since the answer comes from the expression itself. When both
  // fail, this message and position replace those of compile. A pie's size and explode pass, its
  // slices do not, as they come with is_x.
  if (expression.has_aggregates() && (is_x || points)) {
    compiled = false;
    p.position = expression.aggregate_position();
    p.message = "the " + slot.role + " expression" +
                (points ? " of a " + std::string(request.type_name) + " graph" : "") +
                " takes no aggregate";
  }
  if (!compiled) {
    // Positions count from 0 and messages from 1: "B +" ending too early at position 3 reads "at
    // 4".
    problem = slot.role + " expression " + quoted(slot.text) + ", at " +
              std::to_string(p.position + 1) + ": " + p.message;
  }
  return compiled;
}

std::string request_lacks(const GraphRequest& request) {
  // The slots in use stop at the first empty Y, so an empty first one means there is none.
  if (request.y.empty() || request.y[0].text.empty()) {
    return "has no " + (request.y.empty() ? std::string("y") : request.y[0].role) +
           " expression: nothing to draw";
  }
  return {};
}

bool bound_columns(const GraphRequest& request, std::vector<std::string>& columns,
                   std::string& error) {
  // The order here is the order in which new names join columns: x, explode, then each y.
  std::vector<const std::string*> texts = {&request.x.text, &request.explode.text};
  for (const ExpressionSlot& y : request.y) texts.push_back(&y.text);
  for (const std::string* text : texts) {
    if (text->empty()) continue;
    Expression e;
    ExpressionProblem p;
    std::vector<std::string> more;
    // Compiled against the names gathered so far, so that a name already there is not added again:
    // x "A" gives A, then y "A / B" adds only B. On failure, columns keeps what the earlier
    // expressions added.
    if (!e.compile(*text, columns, p, &more)) {
      error = "\"" + *text + "\", at " + std::to_string(p.position + 1) + ": " + p.message;
      return false;
    }
    columns.insert(columns.end(), more.begin(), more.end());
  }
  return true;
}

}  // namespace data
