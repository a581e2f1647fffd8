// The editor's screens as its end-to-end tests expect them, each text written once here
// and spelled out literally, so that the tests never take their expectations from the
// program's own message table.
#pragma once

#include <string>
#include <vector>

namespace screens {

// The graph type list, from its heading to the line end after the sixth choice, as
// every choice of a type shows it.
inline const std::string kTypeList =
    "\nChoose a graph type from one of the following:\n"
    "\n           1 ...... Bar Graph"
    "\n           2 ...... Pie Chart"
    "\n           3 ...... Line Graph"
    "\n           4 ...... Scatter Plot"
    "\n           5 ...... Step Graph"
    "\n           6 ...... Regress Line\n";

// The names of the graph types 1..6 as the type question shows them.
inline const char* const kTypeNames[] = {
    "", "Bar Graph", "Pie Chart", "Line Graph", "Scatter Plot", "Step Graph", "Regress Line"};

inline const std::string kAskName = "Enter name of graph form: ";
inline const std::string kBadInput = "Bad input.  Please try again.";

// The number questions, each with the line end that comes before it.
inline const std::string kTypeNumber = "\nEnter graph type: ";
inline const std::string kExprNumber = "\nEnter expr number to change: ";
inline const std::string kTitleNumber = "\nEnter title number to change: ";
inline const std::string kValueNumber = "\nEnter value number to change: ";
inline const std::string kColorNumber = "\nEnter new color number: ";

// A number question answered with a number in its range: the question and the line end
// that follows such an answer. An empty answer shows the question alone.
inline std::string answered(const std::string& number_question) { return number_question + "\n"; }
// A number question answered out of its range: the question and kBadInput, before the
// question is asked again.
inline std::string refused(const std::string& number_question) {
  return number_question + kBadInput;
}

// The expression questions: the X and Y questions of the types other than the pie chart,
// and the pie chart's three.
inline const std::string kXQuestion =
    "Enter a Character or Numeric expression to graph on the x-axis :\n"
    "(Press Return if none desired)\n";
inline const std::string kYQuestion =
    "Enter Numeric expression to graph on the y-axis (Press Return if none desired):\n";
inline const std::string kSliceQuestion =
    "Enter a Character Expression to determine different pie slices : \n";
inline const std::string kSizeQuestion =
    "Enter a Numeric Expression to determine the size of pie slices :\n";
inline const std::string kExplodeQuestion =
    "Enter a Logical Expression to determine if a slice should be exploded :\n"
    "(Press Return if none desired)\n";

// The labels of the expression slots 1..3 of a pie chart, and 1..6 of the other types.
inline const char* const kPieLabels[] = {"Slices  :", "Size    :", "Explode :"};
inline const char* const kExprLabels[] = {
    "X Expr  :", "Y Expr1 :", "Y Expr2 :", "Y Expr3 :", "Y Expr4 :", "Y Expr5 :"};

// The question for expression `slot` of a form of `type` (2 the pie chart), after the
// line that shows the slot's `current` text when it has one.
inline std::string expr_question(int type, int slot, const std::string& current = "") {
  static const char* const kPieCurrent[] = {
      "Current Slice Expression: ", "Current Size Expression: ", "Current Explode Expression: "};
  std::string s;
  if (!current.empty()) {
    if (type == 2) {
      s = kPieCurrent[slot - 1];
    } else if (slot == 1) {
      s = "Current X Expression: ";
    } else {
      s = std::string("Current ") + kExprLabels[slot - 1] + " ";
    }
    s += current + "\n";
  }
  if (type == 2) {
    const std::string* const questions[] = {&kSliceQuestion, &kSizeQuestion, &kExplodeQuestion};
    return s + *questions[slot - 1];
  }
  return s + (slot == 1 ? kXQuestion : kYQuestion);
}

// The question for title `n` (1 page, 2 footnote, 3 x, 4 y), after the line that shows
// the title's `current` text when it has one.
inline std::string title_question(int n, const std::string& current = "") {
  static const char* const kCurrent[] = {
      "Current Page Title: ", "Current Footnote: ", "Current X Title: ", "Current Y Title: "};
  static const char* const kQuestions[] = {"Enter a page title (Press Return if none desired) :\n",
                                           "Enter a footnote (Press Return if none desired) :\n",
                                           "Enter a X title (Press Return if none desired) :\n",
                                           "Enter a Y title (Press Return if none desired) :\n"};
  return (current.empty() ? std::string() : kCurrent[n - 1] + current + "\n") + kQuestions[n - 1];
}

// The expression questions of a new form of `type`: a pie chart asks all three; the
// other types ask one more question after each of the first `given` expressions answered
// (the first empty answer ends them). Each answer that lets them go on ends its line.
inline std::string new_values(int type, int given) {
  std::string s;
  for (int slot = 1; slot <= (type == 2 ? 3 : 6); ++slot) {
    s += expr_question(type, slot);
    if (type != 2 && slot > given) break;
    s += "\n";
  }
  return s;
}

// The title questions of a new form of `type`, each followed by a line end whatever the
// answer: two for a pie chart, else four.
inline std::string new_titles(int type) {
  std::string s;
  for (int n = 1; n <= (type == 2 ? 2 : 4); ++n) s += title_question(n) + "\n";
  return s;
}

// The four title questions of a new form other than a pie chart.
inline const std::string kTitleQuestions = new_titles(1);
// The three expression questions and two title questions of a new pie chart, as the
// run shows them whatever the answers.
inline const std::string kPieQuestions = new_values(2, 0) + new_titles(2);
inline const std::string kColoursQuestion = "\nDo you wish to select colors (Y/N) ? (Return for N)";
inline const std::string kModifyQuestion =
    "\nDo you wish to modify the form just created (Y/N) ? (Return for N) ";

// The first line of a run on an existing form, and on a new one.
inline std::string modifying(const std::string& name) {
  return "Modifying graph form: " + name + "\n";
}
inline std::string creating(const std::string& name) {
  return "Creating graph form: " + name + "\n";
}
inline std::string saving(const std::string& name) { return "\nSaving file: " + name; }

// The type question of an existing form of `type` (1..6).
inline std::string type_screen(int type) {
  return std::string("\nCurrent graph type: ") + kTypeNames[type] +
         "\nDo you wish to change this setting (Y/N) ? (Return for N) ";
}

// The expression listing and its question. `shown` is what each slot shows (clipped
// already, as "<first 40>..."): 3 slots for a pie chart (type 2), else 6.
inline std::string values_screen(int type, const std::vector<std::string>& shown) {
  std::string s = "\nCurrent graph value expressions: \n\n";
  for (int i = 0; i < (type == 2 ? 3 : 6); ++i) {
    s += type == 2 ? "           " : "          ";
    s += std::to_string(i + 1) + " ... " + (type == 2 ? kPieLabels[i] : kExprLabels[i]) + " " +
         shown.at(i) + "\n";
  }
  return s + "\nDo you wish to change any values (Y/N) ? (Return for N) ";
}

// The title listing and its question. `shown` as for values_screen ("<first 45>..."): 2
// titles for a pie chart, else 4.
inline std::string titles_screen(int type, const std::vector<std::string>& shown) {
  static const char* const kLabels[] = {
      "Page Title :", "Footnote   :", "x-axis title :", "y-axis title :"};
  std::string s = "\nCurrent graph titles: \n\n";
  for (int i = 0; i < (type == 2 ? 2 : 4); ++i) {
    s += "           " + std::to_string(i + 1) + " ... " + kLabels[i] + " " + shown.at(i) + "\n";
  }
  return s + "\nDo you wish to change any titles (Y/N) ? (Return for N) ";
}

// An existing form from its expression listing to the save, every answer "no".
inline std::string listings_to_save(const std::string& name, int type,
                                    const std::vector<std::string>& exprs,
                                    const std::vector<std::string>& titles) {
  return values_screen(type, exprs) + titles_screen(type, titles) + kColoursQuestion + saving(name);
}

// An existing form run with no to every question.
inline std::string unchanged_run(const std::string& name, int type,
                                 const std::vector<std::string>& exprs,
                                 const std::vector<std::string>& titles) {
  return modifying(name) + type_screen(type) + listings_to_save(name, type, exprs, titles);
}

// A new form's run from its first line to the colours question (not included): the type
// list and question, answered with `type` (1..6) or, for 0, left empty (which makes a bar
// graph), the expression questions with `given` expressions answered (see new_values) and
// the title questions.
inline std::string new_form_questions(const std::string& name, int type, int given) {
  const int shown_as = type == 0 ? 1 : type;
  return creating(name) + kTypeList + (type == 0 ? kTypeNumber : answered(kTypeNumber)) +
         new_values(shown_as, given) + new_titles(shown_as);
}

// A new form's whole run when the colours and modify questions are answered no.
inline std::string new_form_run(const std::string& name, int type, int given) {
  return new_form_questions(name, type, given) + kColoursQuestion + kModifyQuestion + saving(name);
}

// What a new form shows when every answer after the name is empty: the type list, the X
// question (whose empty answer ends the expressions), the four titles, colours, the modify
// question and the save.
inline std::string new_form_no_answers(const std::string& name) { return new_form_run(name, 0, 0); }

inline const std::vector<std::string> kNoExprs = {"", "", "", "", "", ""};
inline const std::vector<std::string> kNoTitles = {"", "", "", ""};

// The sixteen colours offered for a colour value, from the heading to the last choice.
inline const std::string kColorChoices =
    "\nColor Choices:\n\n"
    "           1 ... Black\n"
    "           2 ... Blue\n"
    "           3 ... Green\n"
    "           4 ... Cyan\n"
    "           5 ... Red\n"
    "           6 ... Magenta\n"
    "           7 ... Brown\n"
    "           8 ... Grey\n"
    "           9 ... Dark Grey\n"
    "          10 ... Lt Blue\n"
    "          11 ... Lt Green\n"
    "          12 ... Lt Cyan\n"
    "          13 ... Lt Red\n"
    "          14 ... Lt Magenta\n"
    "          15 ... Yellow\n"
    "          16 ... White\n";

// What the colour listing shows for the default colours, from colour value 2 on: the
// background, the border and text, and the series or slices 1..10.
inline const std::vector<std::string> kDefaultColors = {
    "Blue",    "White",    "Green",   "Cyan",   "Red",        "Magenta",
    "Lt Blue", "Lt Green", "Lt Cyan", "Lt Red", "Lt Magenta", "Yellow"};

// `shown` with what colour value `value` (2..13, as the listing numbers them) shows
// replaced by `name`.
inline std::vector<std::string> with_color(std::vector<std::string> shown, int value,
                                           const std::string& name) {
  shown.at(value - 2) = name;
  return shown;
}

// The colour listing of a form of `type`, from its heading to its last value. `shown` is
// what each colour value from 2 on shows (a colour's name, or what stands for a byte that
// names none): values 2..13 for a pie chart (type 2), else 2..8.
inline std::string colors_screen(int type, const std::vector<std::string>& shown) {
  static const char* const kSlices[] = {
      "Slice  1 :", "Slice  2 :", "Slice  3 :", "Slice  4 :", "Slice  5 :",
      "Slice  6 :", "Slice  7 :", "Slice  8 :", "Slice  9 :", "Slice 10 :"};
  std::string s = "\nCurrent graph colors:  \n\n          1 ... Default colors\n";
  for (int value = 2; value <= (type == 2 ? 13 : 8); ++value) {
    const std::string label = value == 2   ? "Background :"
                              : value == 3 ? "Border and Text :"
                              : type == 2  ? kSlices[value - 4]
                                           : kExprLabels[value - 3];
    s += std::string(value < 10 ? 10 : 9, ' ') + std::to_string(value) + " ... " + label + " " +
         shown.at(value - 2) + "\n";
  }
  return s;
}

}  // namespace screens
