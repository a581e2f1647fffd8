/*
 * Pins the stored form record down to single bytes, so that a change to the layout, the defaults
 * or the conversion shows up as a failed comparison. The layout tests fill a record with a known
 * pattern, run one function and compare the bytes with values written out here. The remaining
 * tests go through the accessors and check signs, text limits, validity and the count of Y
 * expressions. Each test builds its own record, so their order does not matter.
 */
#include "form/graph_form.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "form/graph_type.h"

namespace form {

namespace {

std::vector<std::uint8_t> bytes_of(GraphForm& f) {
  return std::vector<std::uint8_t>(form_bytes(f), form_bytes(f) + kFormSize);
}

// The default colours written out: series 1..10 at 6..15, background at 26, border and
// text at 27.
void put_default_colours(std::vector<std::uint8_t>& bytes) {
  const std::uint8_t series[] = {2, 3, 4, 5, 9, 10, 11, 12, 13, 14};
  std::memcpy(&bytes[6], series, sizeof series);
  bytes[26] = 1;
  bytes[27] = 15;
}

TEST(GraphForm, NewFormHasSignatureDefaultColoursAndZerosElsewhere) {
  GraphForm f;
  // A non-zero fill makes any byte that init_new_form fails to clear show up.
  std::memset(&f, 0xAA, sizeof f);
  init_new_form(f);
  std::vector<std::uint8_t> want(kFormSize, 0);
  want[0] = 19;
  put_default_colours(want);
  EXPECT_EQ(bytes_of(f), want);
}

TEST(GraphForm, DefaultColoursTouchTwelveBytesOnly) {
  GraphForm f;
  std::memset(&f, 0x55, sizeof f);
  set_default_colors(f);
  std::vector<std::uint8_t> b = bytes_of(f);
  for (std::size_t i = 0; i < kFormSize; ++i) {
    // Ten series bytes at 6..15 plus 26 and 27 make the twelve; their values are checked in the
    // new-form test, not here.
    bool colour = (i >= 6 && i < 16) || i == 26 || i == 27;
    if (!colour) {
      EXPECT_EQ(b[i], 0x55) << "byte " << i;
    }
  }
}

// Every byte of the old layout is distinct (by position), so a copy from the wrong place
// or in the wrong order shows.
TEST(GraphForm, OldLayoutConversionMovesWordsAndTexts) {
  GraphForm f;
  std::uint8_t* b = form_bytes(f);
  // As 7 is odd, the values repeat only after 256 positions, while the conversion shifts by 4 and
  // 63, so a missed or wrong shift changes the bytes.
  auto old_byte = [](std::size_t i) { return static_cast<std::uint8_t>((i * 7 + 3) & 0xff); };
  // 0xEE marks the 63 bytes past the old layout, so reading beyond byte 704 would bring it into
  // the texts.
  for (std::size_t i = 0; i < kFormSize; ++i) b[i] = i < kOldFormSize ? old_byte(i) : 0xEE;
  convert_old_layout(f);

  std::vector<std::uint8_t> want(kFormSize);
  // Expected bytes come from the formula and not from the record, so overlapping moves cannot
  // affect them. Bytes that no later step replaces, such as 16..25, must keep their old values.
  for (std::size_t i = 0; i < kFormSize; ++i) want[i] = i < kOldFormSize ? old_byte(i) : 0xEE;
  for (std::size_t i = 0; i < 4; ++i) want[2 + i] = old_byte(6 + i);
  for (std::size_t i = 0; i < 690; ++i) want[78 + i] = old_byte(15 + i);
  put_default_colours(want);
  EXPECT_EQ(bytes_of(f), want);
}

TEST(GraphForm, WordsAreLittleEndianAndYCountSigned) {
  GraphForm f{};
  set_y_count(f, 5);
  set_explode_word(f, 0x1234);
  EXPECT_EQ(f.y_count[0], 5);
  EXPECT_EQ(f.y_count[1], 0);
  EXPECT_EQ(f.explode_word[0], 0x34);
  EXPECT_EQ(f.explode_word[1], 0x12);
  // Sets the raw bytes directly, so that the sign is tested on reading alone.
  f.y_count[0] = 0xFF;
  f.y_count[1] = 0xFF;
  EXPECT_EQ(get_y_count(f), -1);
}

TEST(GraphForm, TextFieldsStayInsideTheirField) {
  GraphForm f;
  std::memset(&f, 'x', sizeof f);
  // No terminator anywhere: the text is the whole field, not a read into the next one.
  EXPECT_EQ(field_text(f.page_title).size(), kTitleSize);
  // The last slot ends at the record's last byte, so a longer result would run past the record.
  EXPECT_EQ(field_text(f.expr[5]).size(), kExprSize);

  set_field_text(f.footnote, "short");
  EXPECT_EQ(field_text(f.footnote), "short");
  // "short" fills indexes 0..4 and its terminator index 5, so 6 is the first byte left alone.
  EXPECT_EQ(f.footnote[6], 'x');  // the old bytes after the terminator stay

  // Of the 100 characters 60 fit, the terminator takes index 60, and the first byte of the next
  // slot must still be 'x'.
  set_field_text(f.expr[0], std::string(100, 'L'));
  EXPECT_EQ(field_text(f.expr[0]), std::string(60, 'L'));
  EXPECT_EQ(f.expr[1][0], 'x');
}

TEST(GraphForm, ValidityNeedsSignatureAndTypeOneToSix) {
  GraphForm f{};
  f.signature = 19;
  const struct {
    int signature, type;
    bool valid;
  } cases[] = {{19, 1, true}, {19, 6, true}, {19, 0, false}, {19, 7, false}, {18, 1, false}};
  for (const auto& c : cases) {
    f.signature = static_cast<std::uint8_t>(c.signature);
    f.graph_type = static_cast<std::uint8_t>(c.type);
    EXPECT_EQ(is_valid_form(f), c.valid) << c.signature << "/" << c.type;
  }
}

TEST(DeriveYCount, CountsTheRunOfYExpressions) {
  const struct {
    int type;
    std::vector<const char*> slots;  // slots 1..6
    int wanted;
  } cases[] = {
      {kBarGraph, {"X", "", "", "", "", ""}, 0},
      {kBarGraph, {"X", "A", "", "C", "", ""}, 1},
      {kLineGraph, {"", "A", "B", "C", "D", "E"}, 5},
      {kLineGraph, {"X", "A", "B", "", "D", "E"}, 2},
      {kPieChart, {"R", "", "", "", "", ""}, 1},
      {kPieChart, {"R", "S", "E", "D", "E", "F"}, 1},
  };
  // Slot 1 is never counted for the bar and line graphs, and the first empty slot ends the run:
  // with A, B, empty, D, E the count is 2. A pie chart gives 1 whatever its later slots hold.
  for (const auto& c : cases) {
    GraphForm f{};
    f.graph_type = static_cast<std::uint8_t>(c.type);
    for (int i = 0; i < kExprCount; ++i) set_field_text(f.expr[i], c.slots[i]);
    EXPECT_EQ(derive_y_count(f), c.wanted);
  }
}

TEST(DeriveYCount, FullUnterminatedSlotsStillCount) {
  GraphForm f{};
  f.graph_type = kBarGraph;
  // Fills all 61 bytes of each slot, leaving no terminator; slots 2 to 6 then give the count of 5.
  for (auto& slot : f.expr) std::fill(std::begin(slot), std::end(slot), 'A');
  EXPECT_EQ(derive_y_count(f), 5);
}

}  // namespace

}  // namespace form
