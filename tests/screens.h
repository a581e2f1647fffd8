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
inline const std::string kTypeNumber = "\nEnter graph type: ";
inline const std::string kBadInput = "Bad input.  Please try again.";
inline const std::string kExprNumber = "\nEnter expr number to change: ";
inline const std::string kXQuestion =
    "Enter a Character or Numeric expression to graph on the x-axis :\n"
    "(Press Return if none desired)\n";
inline const std::string kYQuestion =
    "Enter Numeric expression to graph on the y-axis (Press Return if none desired):\n";
// The four title questions of a new form other than a pie chart, each answered empty.
inline const std::string kTitleQuestions =
    "Enter a page title (Press Return if none desired) :\n"
    "\n"
    "Enter a footnote (Press Return if none desired) :\n"
    "\n"
    "Enter a X title (Press Return if none desired) :\n"
    "\n"
    "Enter a Y title (Press Return if none desired) :\n"
    "\n";
// The three expression questions and two title questions of a new pie chart, as the
// run shows them whatever the answers.
inline const std::string kPieQuestions =
    "Enter a Character Expression to determine different pie slices : \n"
    "\n"
    "Enter a Numeric Expression to determine the size of pie slices :\n"
    "\n"
    "Enter a Logical Expression to determine if a slice should be exploded :\n"
    "(Press Return if none desired)\n"
    "\n"
    "Enter a page title (Press Return if none desired) :\n"
    "\n"
    "Enter a footnote (Press Return if none desired) :\n"
    "\n";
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
  static const char* const kPie[] = {"Slices  :", "Size    :", "Explode :"};
  static const char* const kOther[] = {
      "X Expr  :", "Y Expr1 :", "Y Expr2 :", "Y Expr3 :", "Y Expr4 :", "Y Expr5 :"};
  std::string s = "\nCurrent graph value expressions: \n\n";
  for (int i = 0; i < (type == 2 ? 3 : 6); ++i) {
    s += type == 2 ? "           " : "          ";
    s += std::to_string(i + 1) + " ... " + (type == 2 ? kPie[i] : kOther[i]) + " " + shown.at(i) +
         "\n";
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

// What a new form shows when every answer after the name is empty: the type list, the X
// question (whose empty answer ends the expressions), the four titles, colours, the modify
// question and the save.
inline std::string new_form_no_answers(const std::string& name) {
  return creating(name) + kTypeList + kTypeNumber + kXQuestion + kTitleQuestions +
         kColoursQuestion + kModifyQuestion + saving(name);
}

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

}  // namespace screens
