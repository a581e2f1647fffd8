// The message table, in entry order.
#include "console/messages.h"

namespace console {

namespace {

// An entry's position is its Msg value, so an added or removed line shifts all after it, and Msg
// and kMessageCount must change with it. Too many strings fail to compile, but too few leave empty
// entries at the end without an error. Entries 0, 7 and 9 are blank and only hold their numbers.
// Blanks at the end of a text count: entry 20 is followed directly by a label.
constexpr std::string_view kMessages[kMessageCount] = {
    "",  // 0
    "Bar Graph",
    "Pie Chart",
    "Line Graph",
    "Scatter Plot",
    "Step Graph",
    "Regress Line",
    "",  // 7
    "Enter name of graph form:",
    "",  // 9
    "Bad input.  Please try again.",
    "Current Slice Expression:",
    "Enter a Character Expression to determine different pie slices :",
    "Current Size Expression:",
    "Enter a Numeric Expression to determine the size of pie slices :",
    "Current Explode Expression:",
    "Enter a Logical Expression to determine if a slice should be exploded :",
    "(Press Return if none desired)",
    "Current X Expression:",
    "Enter a Character or Numeric expression to graph on the x-axis :",
    "Current ",  // 20
    "Enter Numeric expression to graph on the y-axis (Press Return if none desired):",
    "Current Page Title:",
    "Enter a page title (Press Return if none desired) :",
    "Current Footnote:",
    "Enter a footnote (Press Return if none desired) :",
    "Current X Title:",
    "Enter a X title (Press Return if none desired) :",
    "Current Y Title:",
    "Enter a Y title (Press Return if none desired) :",
    "Creating graph form:",  // 30
    "Modifying graph form:",
    "Saving file:",
    "Current graph type:",
    "Do you wish to change this setting (Y/N) ? (Return for N)",
    "Choose a graph type from one of the following:",
    "Enter graph type: ",
    "Current graph value expressions:",
    "Slices  :",
    "Size    :",
    "Explode :",  // 40
    "X Expr  :",
    "Y Expr1 :",
    "Y Expr2 :",
    "Y Expr3 :",
    "Y Expr4 :",
    "Y Expr5 :",
    "Do you wish to change any values (Y/N) ? (Return for N)",
    "Enter expr number to change: ",
    "Current graph titles: ",
    "Page Title :",  // 50
    "Footnote   :",
    "x-axis title :",
    "y-axis title :",
    "Do you wish to change any titles (Y/N) ? (Return for N)",
    "Enter title number to change: ",
    "Bad filename: ",
    "Can't create file: ",
    "Can't open file: ",
    "Can't read file: ",
    "Not a valid graph file.",  // 60
    "Can't write file: ",
    "Do you wish to modify the form just created (Y/N) ? (Return for N)",
    "Do you wish to select colors (Y/N) ? (Return for N)",
    "Current graph colors: ",
    "Default colors",
    "Background :",
    "Border and Text :",
    "Slice  1 :",
    "Slice  2 :",
    "Slice  3 :",  // 70
    "Slice  4 :",
    "Slice  5 :",
    "Slice  6 :",
    "Slice  7 :",
    "Slice  8 :",
    "Slice  9 :",
    "Slice 10 :",
    "Enter value number to change: ",
    "Black",
    "Blue",  // 80
    "Green",
    "Cyan",
    "Red",
    "Magenta",
    "Brown",
    "Grey",
    "Dark Grey",
    "Lt Blue",
    "Lt Green",
    "Lt Cyan",  // 90
    "Lt Red",
    "Lt Magenta",
    "Yellow",
    "White",
    "Enter new color number: ",
    "Color Choices:",
    " 1 ...",
    " 2 ...",
    " 3 ...",
    " 4 ...",  // 100
    " 5 ...",
    " 6 ...",
    " 7 ...",
    " 8 ...",
    " 9 ...",
    "10 ...",
    "11 ...",
    "12 ...",
    "13 ...",
    "14 ...",  // 110
    "15 ...",
    "16 ...",
};

// The index counts from 0 within one run of entries and is checked against that run, not the whole
// table. Without this, slice 11 would show entry 78, the question for a value number.
std::string_view entry_in(Msg first, int count, int index) {
  return index >= 0 && index < count ? kMessages[static_cast<int>(first) + index]
                                     : std::string_view();
}

}  // namespace

// There is no range check here: the entry must be below kMessageCount.
std::string_view message(Msg entry) { return kMessages[static_cast<int>(entry)]; }

// Types count from 1: type 2 is index 1 and so entry 2, "Pie Chart", while type 0 becomes -1 and
// gives the empty text.
std::string_view type_name_entry(int type) { return entry_in(Msg::kFirstTypeName, 6, type - 1); }
// Colours count from 0, so nothing is subtracted: 4 gives entry 83, "Red".
std::string_view color_name_entry(int color) { return entry_in(Msg::kFirstColorName, 16, color); }
std::string_view y_expr_label(int k) { return entry_in(Msg::kFirstYLabel, 5, k - 1); }
std::string_view slice_label(int k) { return entry_in(Msg::kFirstSliceLabel, 10, k - 1); }
// The index counts from 0 but the text from 1: 4 gives entry 101, " 5 ...".
std::string_view choice_label(int i) { return entry_in(Msg::kFirstChoiceLabel, 16, i); }

std::string color_name(int color) {
  std::string_view name = color_name_entry(color);
  // No colour name in the table is empty, so an empty one means out of range: 20 becomes "20".
  return name.empty() ? std::to_string(color) : std::string(name);
}

}  // namespace console
