// The checks behind the fuzz targets.
#include "fuzz/fuzz_checks.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string_view>

#include "form/form_fields.h"
#include "form/graph_form.h"
#include "form/graph_type.h"
#include "tests/in_process.h"

using form::convert_old_layout;
using form::derive_y_count;
using form::field_number;
using form::field_text;
using form::FieldKind;
using form::form_bytes;
using form::FormField;
using form::get_explode_word;
using form::get_y_count;
using form::GraphForm;
using form::init_new_form;
using form::is_valid_form;
using form::kExprCount;
using form::kFormFields;
using form::kFormSize;
using form::kLineGraph;
using form::kOldFormSize;
using form::kPieChart;
using form::kSeriesCount;
using form::kSignature;
using form::set_explode_word;
using form::set_field_text;
using form::set_y_count;

namespace editor {

namespace {

// The form every run works on, in the scratch directory.
std::string form_path = "F.GRF";
// Empty until make_scratch_directory sets it together with form_path; the exit handler then reads
// both.
std::string scratch_directory;

// Leaves nothing behind: the form a run may have left, then the directory.
void remove_scratch_directory() {
  // rmdir removes only an empty directory, so the form has to go first. When a run has already
  // removed its form, unlink just fails and the result is ignored.
  unlink(form_path.c_str());
  rmdir(scratch_directory.c_str());
}

// Answers that show every listing of an existing form and change nothing: keep the type,
// no to values and titles, then the colour listing and the colour choices, no colour.
constexpr const char* kShowEverything = "n\nn\nn\ny\n2\n\nn\n";

// Replaces the form with exactly these bytes. A failure here aborts instead of returning a fault,
// since the checks' fault strings speak of the editor and not of the scratch directory.
void write_form_file(const void* data, std::size_t size) {
  unlink(form_path.c_str());
  int fd = open(form_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) abort();
  // With size 0 the file is created and stays empty. A short write aborts just as an error of -1
  // does, because either differs from size.
  if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) abort();
  close(fd);
}

// A form that cannot be opened reads as an empty string, the same as an empty file; check_dialogue
// catches both with its size test.
std::string read_form_file() {
  std::string bytes;
  int fd = open(form_path.c_str(), O_RDONLY);
  if (fd < 0) return bytes;
  char block[4096];
  for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;) bytes.append(block, n);
  close(fd);
  return bytes;
}

bool ends_with(std::string_view s, std::string_view tail) {
  // The length test must come first: the unsigned subtraction would wrap for a shorter s, and
  // substr would throw.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The caller must have made sure that bytes holds at least kFormSize bytes, as the copy does not
// look at its length.
GraphForm record_of(const std::string& bytes) {
  GraphForm f;
  std::memcpy(&f, bytes.data(), kFormSize);
  return f;
}

// A line graph with something in every field, bytes after its terminators, reserved
// bytes set and a colour outside the sixteen.
GraphForm line_graph() {
  GraphForm f;
  std::memset(&f, 'z', sizeof f);
  f.signature = kSignature;
  f.graph_type = kLineGraph;
  set_explode_word(f, 0x1234);
  set_y_count(f, 2);
  for (int k = 0; k < kSeriesCount; ++k) f.series_colors[k] = static_cast<std::uint8_t>(k + 3);
  std::memset(f.reserved1, 0x5A, sizeof f.reserved1);
  std::memset(f.reserved2, 0xA5, sizeof f.reserved2);
  // check_dialogue accepts a number above 15 only where the starting form had the same one in the
  // same field, so 23 may survive here but may not turn up in another colour.
  f.background_color = 23;
  f.border_text_color = 15;
  set_field_text(f.page_title, "Q1 sales");
  set_field_text(f.footnote, std::string(50, 'f'));
  set_field_text(f.x_title, "Month");
  set_field_text(f.y_title, "");
  const char* exprs[kExprCount] = {"MONTH", "AMOUNT", "COST + TAX", "", "LATE", ""};
  for (int i = 0; i < kExprCount; ++i) set_field_text(f.expr[i], exprs[i]);
  // Fills the slot the loop has just set to an empty text.
  set_field_text(f.expr[3], std::string(55, 'e'));
  return f;
}

// Differs from line_graph only in the type, the explode word, the y count and the first three
// expressions; the titles, colours, reserved bytes and later expressions are carried over.
GraphForm pie_chart() {
  GraphForm f = line_graph();
  f.graph_type = kPieChart;
  set_explode_word(f, 0xBEEF);
  set_y_count(f, 1);
  set_field_text(f.expr[0], "REGION");
  set_field_text(f.expr[1], "SALES");
  set_field_text(f.expr[2], "REGION = 'N'");
  return f;
}

// Writes the form to start from and returns the record the editor will hold once open.
GraphForm prepare_start(int which) {
  GraphForm f;
  switch (which) {
    case 0:
      // With no file on disk the editor has to begin a new form, so the record to compare with
      // comes from init_new_form.
      unlink(form_path.c_str());
      init_new_form(f);
      return f;
    case 1:
      f = line_graph();
      break;
    case 2:
      f = pie_chart();
      break;
    default: {
      // The old layout of the line graph; the editor converts it on opening.
      GraphForm current = line_graph();
      std::uint8_t old[kOldFormSize];
      std::memset(old, 0x33, sizeof old);
      // Bytes 0-1 keep their place, bytes 2-5 of the record move to 6-9, and everything from byte
      // 78 moves to 15. With the old size of 705 the last copy takes 690 bytes and ends at 78 +
      // 690 = 768, the end of the record. Old bytes 2-5 and 10-14 keep the 0x33 filler.
      std::memcpy(old, form_bytes(current), 2);
      std::memcpy(old + 6, form_bytes(current) + 2, 4);
      std::memcpy(old + 15, form_bytes(current) + 78, kOldFormSize - 15);
      write_form_file(old, sizeof old);
      // The old form is shorter than the record, so the tail is zeroed before the conversion works
      // on it in place.
      std::memset(&f, 0, sizeof f);
      std::memcpy(&f, old, sizeof old);
      convert_old_layout(f);
      return f;
    }
  }
  write_form_file(&f, sizeof f);
  return f;
}

}  // namespace

std::string make_scratch_directory() {
  // mkdtemp writes the chosen name over the X's, so the templates are writable arrays; the result
  // points into them and is copied before they go out of scope.
  char in_memory[] = "/dev/shm/grfedit-fuzz.XXXXXX";
  char on_disk[] = "/tmp/grfedit-fuzz.XXXXXX";
  const char* dir = mkdtemp(in_memory);
  if (!dir) dir = mkdtemp(on_disk);
  if (!dir) abort();
  scratch_directory = dir;
  form_path = scratch_directory + "/F.GRF";
  // Registered after both path strings were constructed, the handler runs before they are
  // destroyed and can still use them.
  atexit(remove_scratch_directory);
  return scratch_directory;
}

std::string check_form_reader(const std::uint8_t* data, std::size_t size) {
  std::string before(reinterpret_cast<const char*>(data), size);
  write_form_file(data, size);
  InProcessResult run = run_editor_in_process({form_path}, kShowEverything);
  std::string after = read_form_file();
  unlink(form_path.c_str());

  // Status 1 is the one failure allowed, and only with one of these two endings.
  if (run.status == 1) {
    if (!ends_with(run.out, "\nCan't read file: " + form_path + "\n") &&
        !ends_with(run.out, "\nNot a valid graph file.\n")) {
      return "failed with an unexpected message: " + run.out;
    }
    if (after != before) return "a failed run changed the file";
    return "";
  }
  if (run.status != 0) return "the run did not end";
  if (!ends_with(run.out, "\nSaving file: " + form_path)) return "the save was not the last word";
  if (size != kOldFormSize && size < kFormSize) return "a short file was taken as a form";
  // An old form grows to the full record, 705 bytes to 768, while a longer file keeps its length:
  // 800 bytes stay 800, and the last 32 must be unchanged.
  std::size_t want_size = size == kOldFormSize ? kFormSize : size;
  if (after.size() != want_size) return "the saved file has the wrong size";
  if (size > kFormSize && after.substr(kFormSize) != before.substr(kFormSize)) {
    return "bytes past the record changed";
  }
  GraphForm saved = record_of(after);
  if (!is_valid_form(saved)) return "an invalid record was saved";
  // An old form is not compared byte for byte, since conversion moves its fields. For the others
  // y_count is derived first, or a stale count in the input would be reported as a change.
  if (size >= kFormSize) {
    GraphForm read = record_of(before);
    set_y_count(read, derive_y_count(read));
    if (std::memcmp(&read, &saved, kFormSize) != 0) return "walking the listings changed the form";
  }
  return "";
}

std::string check_dialogue(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return "";
  // A first byte of 7 gives 3, the old layout. An input of one byte leaves standard input empty,
  // and the run must still save.
  GraphForm start = prepare_start(data[0] % 4);
  std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  InProcessResult run = run_editor_in_process({form_path}, input);
  std::string after = read_form_file();
  unlink(form_path.c_str());

  // Unlike in check_form_reader no failure is accepted, because each start is a form the editor
  // should open.
  if (run.status != 0) return "the run did not save: " + run.out;
  if (!ends_with(run.out, "\nSaving file: " + form_path)) return "the save was not the last word";
  if (after.size() != kFormSize) return "the saved file is not 768 bytes";
  GraphForm saved = record_of(after);
  if (!is_valid_form(saved)) return "an invalid record was saved";
  if (std::memcmp(saved.reserved1, start.reserved1, sizeof saved.reserved1) != 0 ||
      std::memcmp(saved.reserved2, start.reserved2, sizeof saved.reserved2) != 0) {
    return "reserved bytes changed";
  }
  // The word may be kept or cleared: from the pie chart, only 0xBEEF or 0 passes.
  int explode = get_explode_word(saved);
  if (explode != 0 && explode != get_explode_word(start)) return "explode_word got a new value";
  if (get_y_count(saved) != derive_y_count(saved)) return "y_count does not match the expressions";
  for (const FormField& f : kFormFields) {
    bool text = f.kind == FieldKind::kTitle || f.kind == FieldKind::kExpr;
    // A text as long as its field leaves no byte for the terminator.
    if (text && field_text(saved, f).size() == f.size)
      return std::string(f.name) + " lost its terminator";
    int now = field_number(saved, f);
    if (f.kind == FieldKind::kColor && now > 15 && now != field_number(start, f)) {
      return "a colour outside the sixteen was stored";
    }
  }
  return "";
}

}  // namespace editor
