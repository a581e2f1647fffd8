// Comparing two forms field by field.
#include "grf/diff_command.h"

#include <CLI/CLI.hpp>

#include "console/messages.h"
#include "form/form_file.h"
#include "grf/command_table.h"
#include "grf/display_text.h"
#include "grf/field_edit.h"
#include "grf/load.h"

using form::Access;
using form::field_bytes;
using form::field_number;
using form::field_text;
using form::FieldKind;
using form::FormField;
using form::FormFile;
using form::GraphForm;
using form::kFormFields;

namespace grf {

namespace {

// Picks the kinds that form_differences checks for leftover bytes behind the terminator.
bool is_text(const FormField& f) {
  return f.kind == FieldKind::kTitle || f.kind == FieldKind::kExpr;
}

// Both ends are inclusive, so `from` equal to `to` gives one byte. Each byte becomes two lowercase
// digits, high nibble first: 0x2A gives 2 and 10, hence "2a".
std::string hex_bytes(const std::uint8_t* bytes, std::size_t from, std::size_t to) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = from; i <= to; ++i) {
    if (i > from) out += ' ';
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0xF];
  }
  return out;
}

// The raw bytes of the field from `from` on that differ, as one difference.
void add_byte_difference(std::vector<FieldDifference>& out, const GraphForm& a, const GraphForm& b,
                         const FormField& f, std::size_t from) {
  const std::uint8_t* pa = field_bytes(a, f);
  const std::uint8_t* pb = field_bytes(b, f);
  // f.size is no valid index, so it stands for "nothing found yet". A `from` at or beyond f.size
  // skips the loop and leaves it in place, so no entry is added.
  std::size_t first = f.size;
  std::size_t last = 0;
  for (std::size_t i = from; i < f.size; ++i) {
    if (pa[i] == pb[i]) continue;
    if (first == f.size) first = i;
    // Only the outer bounds are kept: differences at offsets 3 and 7 give one entry "bytes 3..7",
    // with the equal bytes between them printed too.
    last = i;
  }
  if (first == f.size) return;
  out.push_back(
      {std::string(f.name) + " bytes " + std::to_string(first) + ".." + std::to_string(last),
       hex_bytes(pa, first, last), hex_bytes(pb, first, last)});
}

}  // namespace

// Reserved fields would fall to the default case and print as a number; form_differences filters
// them out before calling this.
std::string shown_value(const GraphForm& record, const FormField& f) {
  int number = field_number(record, f);
  switch (f.kind) {
    case FieldKind::kTitle:
    case FieldKind::kExpr:
      return "\"" + display_text(field_text(record, f)) + "\"";
    case FieldKind::kType:
      return coded_name(kTypeCoding, number);
    case FieldKind::kColor:
      return coded_name(kColorCoding, number);
    default:
      return std::to_string(number);
  }
}

std::vector<FieldDifference> form_differences(const GraphForm& a, std::size_t layout_a,
                                              const GraphForm& b, std::size_t layout_b,
                                              bool bytes) {
  std::vector<FieldDifference> out;
  // The layout is passed beside the record and is not among the fields looped over, so it needs
  // its own check.
  if (layout_a != layout_b)
    out.push_back({"layout", std::to_string(layout_a), std::to_string(layout_b)});
  for (const FormField& f : kFormFields) {
    if (f.kind == FieldKind::kReserved) {
      if (bytes) add_byte_difference(out, a, b, f, 0);
      continue;
    }
    std::string va = shown_value(a, f);
    std::string vb = shown_value(b, f);
    // Equality is judged on the shown strings, the same ones the user gets to read.
    if (va != vb) out.push_back({std::string(f.name), std::move(va), std::move(vb)});
    if (bytes && is_text(f)) {
      // Starts behind the longer text and its terminator, since the texts were compared above.
      // With "ab" and "abcd" this is 4 + 1 = 5.
      std::size_t past = std::max(field_text(a, f).size(), field_text(b, f).size()) + 1;
      add_byte_difference(out, a, b, f, past);
    }
  }
  return out;
}

// Returns 0 for no differences, 1 for some and 2 when a form can't be loaded.
int run_diff(const std::string& a, const std::string& b, bool bytes, Streams io) {
  FormFile file_a;
  FormFile file_b;
  GraphForm record_a;
  GraphForm record_b;
  bool read_a = load_form(a, Access::kRead, file_a, record_a, io.err);
  // Loaded before either result is tested, so one run can report errors for both forms.
  bool read_b = load_form(b, Access::kRead, file_b, record_b, io.err);
  if (!read_a || !read_b) return 2;
  std::vector<FieldDifference> differences =
      form_differences(record_a, file_a.layout(), record_b, file_b.layout(), bytes);
  for (const FieldDifference& d : differences) io.out.put(d.key + ": " + d.a + " | " + d.b + "\n");
  return differences.empty() ? 0 : 1;
}

namespace {

struct DiffOptions {
  std::string a;
  std::string b;
  bool bytes = false;
};

void add_diff_options(CLI::App& command, DiffOptions& o) {
  // CLI11 keeps references to these members and fills them while parsing, so `o` must outlive the
  // parse.
  command.add_flag("--bytes", o.bytes, "Also compare bytes after terminators and reserved bytes");
  command.add_option("A", o.a, "The first form")->required();
  command.add_option("B", o.b, "The second form")->required();
}

int run_diff_command(const DiffOptions& o, Streams io) { return run_diff(o.a, o.b, o.bytes, io); }

}  // namespace

// constinit demands compile-time initialisation, so the entry doesn't depend on the order in which
// static objects are set up.
constinit const Command kDiffCommand =
    command_entry<DiffOptions, add_diff_options, run_diff_command>(
        "diff", "List the fields in which two forms differ");

}  // namespace grf
