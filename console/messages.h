// The numbered message table: every word the tool shows. Screens pick entries by name, and
// some by a computed number (a type's name, a colour's name, a series label), so the
// numbering and the order of the entries are part of the interface.
#pragma once

#include <string>
#include <string_view>

namespace console {

// The entries by name; the value is the entry's number in the table.
enum class Msg : int {
  kNone = 0,           // the table's unused first entry: the empty text
  kFirstTypeName = 1,  // "Bar Graph" .. "Regress Line" are entries 1..6
  kBarGraphName = 1,
  kPieChartName = 2,
  kLineGraphName = 3,
  kScatterPlotName = 4,
  kStepGraphName = 5,
  kRegressLineName = 6,
  kEnterFormName = 8,
  kBadInput = 10,
  kCurrentSlices = 11,
  kAskSlices = 12,
  kCurrentSize = 13,
  kAskSize = 14,
  kCurrentExplode = 15,
  kAskExplode = 16,
  kNoneDesired = 17,
  kCurrentX = 18,
  kAskX = 19,
  kCurrentWord = 20,  // "Current " followed by a Y expression's label
  kAskY = 21,
  kCurrentPageTitle = 22,
  kAskPageTitle = 23,
  kCurrentFootnote = 24,
  kAskFootnote = 25,
  kCurrentXTitle = 26,
  kAskXTitle = 27,
  kCurrentYTitle = 28,
  kAskYTitle = 29,
  kCreating = 30,
  kModifying = 31,
  kSaving = 32,
  kTypeHeading = 33,
  kChangeSetting = 34,
  kChooseType = 35,
  kEnterType = 36,
  kValuesHeading = 37,
  kSlicesLabel = 38,
  kSizeLabel = 39,
  kExplodeLabel = 40,
  kXLabel = 41,
  kFirstYLabel = 42,  // "Y Expr1 :" .. "Y Expr5 :" are entries 42..46
  kY2Label = 43,
  kY3Label = 44,
  kY4Label = 45,
  kY5Label = 46,
  kChangeValues = 47,
  kEnterExprNumber = 48,
  kTitlesHeading = 49,
  kPageTitleLabel = 50,
  kFootnoteLabel = 51,
  kXTitleLabel = 52,
  kYTitleLabel = 53,
  kChangeTitles = 54,
  kEnterTitleNumber = 55,
  kBadFilename = 56,
  kCantCreate = 57,
  kCantOpen = 58,
  kCantRead = 59,
  kNotValid = 60,
  kCantWrite = 61,
  kModifyNewForm = 62,
  kSelectColors = 63,
  kColorsHeading = 64,
  kDefaultColors = 65,
  kBackgroundLabel = 66,
  kBorderTextLabel = 67,
  kFirstSliceLabel = 68,  // "Slice  1 :" .. "Slice 10 :" are entries 68..77
  kSlice2Label = 69,
  kSlice3Label = 70,
  kSlice4Label = 71,
  kSlice5Label = 72,
  kSlice6Label = 73,
  kSlice7Label = 74,
  kSlice8Label = 75,
  kSlice9Label = 76,
  kSlice10Label = 77,
  kEnterValueNumber = 78,
  kFirstColorName = 79,  // "Black" .. "White" are entries 79..94
  kEnterColorNumber = 95,
  kColorChoices = 96,
  kFirstChoiceLabel = 97,  // " 1 ..." .. "16 ..." are entries 97..112
};

constexpr int kMessageCount = 113;

// The entry's text.
std::string_view message(Msg entry);

// Entries picked by a computed number; the empty text outside the range.
std::string_view type_name_entry(int type);    // type 1..6
std::string_view color_name_entry(int color);  // colour 0..15
std::string_view y_expr_label(int k);          // Y expression 1..5
std::string_view slice_label(int k);           // slice 1..10
std::string_view choice_label(int i);          // colour choice 0..15: " 1 ..." .. "16 ..."

// A colour's name, or for a byte outside the sixteen colours its decimal number.
std::string color_name(int color);

}  // namespace console
