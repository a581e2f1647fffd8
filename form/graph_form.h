// The graph form record: the 768-byte layout that is both the in-memory record and the
// stored file, and the older 705-byte layout it is converted from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace form {

constexpr std::size_t kFormSize = 768;
constexpr std::size_t kOldFormSize = 705;
constexpr std::uint8_t kSignature = 19;
constexpr std::size_t kTitleSize = 81;  // 80 characters and the terminator
constexpr std::size_t kExprSize = 61;   // 60 characters and the terminator
constexpr int kSeriesCount = 10;
constexpr int kExprCount = 6;

// Graph type codes as stored in the record; only the pie chart changes how the other
// fields are read.
enum GraphType : std::uint8_t {
  kBarGraph = 1,
  kPieChart = 2,
  kLineGraph = 3,
  kScatterPlot = 4,
  kStepGraph = 5,
  kRegressLine = 6,
};

// Byte for byte the stored layout; every member is a byte or a byte array, so there is no
// padding and no dependence on the host's byte order.
struct GraphForm {
  std::uint8_t signature;
  std::uint8_t graph_type;
  std::uint8_t explode_word[2];              // little-endian
  std::uint8_t y_count[2];                   // little-endian, signed
  std::uint8_t series_colors[kSeriesCount];  // series or slice 1..10 at index 0..9
  std::uint8_t reserved1[10];
  std::uint8_t background_color;
  std::uint8_t border_text_color;
  std::uint8_t reserved2[50];
  char page_title[kTitleSize];
  char footnote[kTitleSize];
  char x_title[kTitleSize];
  char y_title[kTitleSize];
  char expr[kExprCount][kExprSize];
};
static_assert(sizeof(GraphForm) == kFormSize);
static_assert(offsetof(GraphForm, series_colors) == 6);
static_assert(offsetof(GraphForm, background_color) == 26);
static_assert(offsetof(GraphForm, page_title) == 78);
static_assert(offsetof(GraphForm, expr) == 402);

std::uint8_t* form_bytes(GraphForm& f);

int get_y_count(const GraphForm& f);
void set_y_count(GraphForm& f, int count);
int get_explode_word(const GraphForm& f);
void set_explode_word(GraphForm& f, int word);

// A text field of `size` bytes as stored: up to its terminator, or the whole field when it
// has none.
std::string_view stored_text(const char* field, std::size_t size);
template <std::size_t N>
std::string_view field_text(const char (&field)[N]) {
  return stored_text(field, N);
}

// Stores at most size - 1 characters of text and one terminator; the bytes after the
// terminator keep what they held.
void store_text(char* field, std::size_t size, std::string_view text);
template <std::size_t N>
void set_field_text(char (&field)[N], std::string_view text) {
  store_text(field, N, text);
}

// Writes the default colours (12 bytes) and changes nothing else.
void set_default_colors(GraphForm& f);

// Fills f as a new form: zeros, the signature and the default colours.
void init_new_form(GraphForm& f);

// Rewrites a record that holds the 705 bytes of an old-layout form in place into the
// current layout; the bytes past the old header keep what they held.
void convert_old_layout(GraphForm& f);

}  // namespace form
