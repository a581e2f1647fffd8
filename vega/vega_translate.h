// The expression language said in Vega's expression language: a compiled expression
// becomes a chain of Vega `calculate` steps that give, row by row, the value `grf data`
// computes, with every conversion and rule of the language written out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/lang/expression.h"

namespace vega {

// One calculate step: the field it sets and the Vega expression that computes it from the
// row's columns and the fields of earlier steps.
struct VegaStep {
  std::string as;
  std::string expression;
};

// A value in Vega is a string (a text), a number, a boolean (a logical) or null (missing).
struct VegaTranslation {
  std::vector<VegaStep> steps;
  std::string result;  // the field that holds the expression's value
  // What the steps rely on about the texts they meet: LEFT, RIGHT and SUBSTR count bytes
  // only where texts are ASCII; an ordering comparison of texts compares UTF-16 code
  // units, which sort as the bytes of UTF-8 do except for characters beyond U+FFFF.
  bool byte_positions = false;
  bool text_order = false;
  // Whether the value is a number (or null) whatever the row holds.
  bool number = false;
};

// Translates a compiled expression. column_fields[i] is the Vega field of column i, read
// as a string (null or "" for an empty field, a number when the data binds one). The
// steps' fields are named prefix + "_" + a number. False with error naming the operator
// or function that Vega cannot compute exactly ("the power operator ^ ...").
bool translate_to_vega(const data::Expression& expression,
                       const std::vector<std::string>& column_fields, std::string_view prefix,
                       VegaTranslation& out, std::string& error);

// An expression with aggregates, said in two stages: steps that give each row the
// arguments of the aggregates, and (translate_over_aggregates) steps that combine the
// aggregates' values once the rows are grouped.
struct VegaAggregateArguments {
  VegaTranslation rows;  // the steps for each row; rows.result is unused
  // For each aggregate in order: its op and the field of its argument for a row, a number
  // or null (for COUNT: 1 when the argument has a value, else null; empty for COUNT(*)).
  std::vector<data::ExpressionOp> ops;
  std::vector<std::string> fields;
};
bool translate_aggregate_arguments(const data::Expression& expression,
                                   const std::vector<std::string>& column_fields,
                                   std::string_view prefix, VegaAggregateArguments& out,
                                   std::string& error);
// How Vega-Lite's aggregate transform gives an aggregate of the language over a group's
// rows: how many of the rows the argument has a value for (COUNT), how many rows there
// are (COUNT(*)), or its op over the argument's values, of which there must be one, and
// with may_overflow a finite result. The field of a COUNT's argument holds 1 or null.
struct VegaAggregate {
  enum Of { kNone, kValues, kValid, kRows };
  Of of = kNone;  // kNone: not an aggregate
  std::string_view op;
  bool may_overflow = false;
};
VegaAggregate vega_aggregate(data::ExpressionOp aggregate);

// The expression over its aggregates: aggregate_fields[k] is the field that holds the
// value of aggregate k (a number, or null for none) once the rows are grouped.
bool translate_over_aggregates(const data::Expression& expression,
                               const std::vector<std::string>& aggregate_fields,
                               std::string_view prefix, VegaTranslation& out, std::string& error);

// Vega expressions over a value of any kind held in field (a "datum[...]" reference):
// the value where a number is needed (null when it has none), as a text, and whether it
// counts as true; and whether a string converts to a number.
std::string vega_number_of(const std::string& field);
std::string vega_text_of(const std::string& field);
std::string vega_truth_of(const std::string& field);
std::string vega_converts(const std::string& string_field);
// A number's text form, of a non-null number expression (a field or a literal).
std::string vega_number_text(const std::string& number);

// A Vega (JavaScript) string literal of UTF-8 text.
std::string vega_string(std::string_view utf8);
// "datum[\"name\"]".
std::string vega_field(std::string_view name);

}  // namespace vega
