// Applying field edits to a form.
#include "grf/set_command.h"

#include <errno.h>
#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <cstring>

#include "form/form_edit.h"
#include "form/form_file.h"
#include "grf/command_table.h"
#include "grf/diff_command.h"
#include "grf/display_text.h"
#include "grf/field_edit.h"
#include "grf/load.h"

using form::Access;
using form::FormField;
using form::FormFile;
using form::FormOutcome;
using form::GraphForm;
using form::kFormSize;
using form::make_ready_to_save;
using form::may_be_written;

namespace grf {

// Goes on past a word it cannot apply, so one run names every problem, in the order of the words.
// By then the record may hold some of the edits, which is why run_set passes a copy and drops it
// when the list is not empty.
std::vector<std::string> apply_edits(GraphForm& record, const std::vector<std::string>& words) {
  std::vector<std::string> problems;
  for (const std::string& word : words) {
    std::size_t equals = word.find('=');
    if (equals == std::string::npos) {
      problems.push_back(echo_prefix(word) + ": not KEY=VALUE");
      continue;
    }
    // The word is wrapped in a view before it is cut: substr on the std::string itself would
    // return a temporary, and key and value would point into freed memory.
    std::string_view key = std::string_view(word).substr(0, equals);
    std::string_view value = std::string_view(word).substr(equals + 1);
    const FormField* f = find_edit_key(key, record.graph_type);
    if (!f) {
      // The keys listed are those of the type reached so far, so after type=pie they are a pie's.
      problems.push_back(echo_prefix(key) + ": not a key of this form; the keys are " +
                         edit_keys(record.graph_type));
      continue;
    }
    std::string problem;
    if (!apply_value(record, *f, value, problem))
      problems.push_back(echo_prefix(key) + ": " + problem);
  }
  // Runs once, after the last word, because y_count depends on which expressions are filled in the
  // end: with y2 set but y1 emptied it is 0.
  make_ready_to_save(record);
  return problems;
}

int run_set(const std::string& form, const std::vector<std::string>& words, SetOptions options,
            Streams io) {
  struct stat st;
  // The one result serves both the permission test below and file.open.
  if (stat(form.c_str(), &st) != 0) {
    io.err.report(form, failure("cannot open", errno));
    return 1;
  }
  // Writing needs a form that may be written, found before anything is read.
  if (!options.dry_run && S_ISREG(st.st_mode) && !may_be_written(form, st)) {
    io.err.report(form, "read-only, not changed");
    return 1;
  }
  FormFile file;
  GraphForm before;
  // A dry run asks for reading only and has skipped the permission test, so edits can be tried on
  // a form this user may not change.
  FormOutcome outcome = file.open(form, options.dry_run ? Access::kRead : Access::kReadWrite, st);
  // A form to be written is locked before it is read, as the editor locks it.
  if (outcome.ok() && file.writable()) outcome = file.lock();
  // Each step runs only while the outcome is good, so the first failure is the one reported.
  if (outcome.ok()) outcome = file.read(before);
  if (!outcome.ok()) {
    io.err.report(form, load_problem(outcome, file, before));
    return 1;
  }
  // The record as read is kept for the comparison; the edits go to the copy.
  GraphForm after = before;
  std::vector<std::string> problems = apply_edits(after, words);
  for (const std::string& p : problems) io.err.report(form, p);
  // All or nothing: one bad word among several good ones leaves the file unwritten.
  if (!problems.empty()) return 1;

  std::vector<FieldDifference> changes =
      form_differences(before, file.layout(), after, kFormSize, false);
  // Looks at whole records, not at the list above, which leaves out raw byte differences. Bytes
  // that differ only after the end of a text therefore cause a write with no line printed.
  bool changed = file.layout() != kFormSize || std::memcmp(&before, &after, kFormSize) != 0;
  // Writing comes before printing, so a failed write is never followed by lines that claim the
  // change.
  if (changed && !options.dry_run && !write_and_close(file, after, form, io.err)) return 1;
  if (options.quiet) return 0;
  for (const FieldDifference& c : changes) io.out.report(form, c.key + ": " + c.a + " -> " + c.b);
  if (!changed) io.out.report(form, "unchanged, not written");
  return 0;
}

namespace {

struct SetCommandOptions {
  std::string form;
  std::vector<std::string> edits;
  SetOptions set;
};

// The parser keeps references to the members of o and fills them while parsing, so o must outlive
// that.
void add_set_options(CLI::App& command, SetCommandOptions& o) {
  command.add_flag("--dry-run", o.set.dry_run, "Print what would change; write nothing");
  command.add_flag("-q,--quiet", o.set.quiet, "Print nothing but problems");
  // Names without dashes are positional and filled in this order: the first word is the form, the
  // rest are edits.
  command.add_option("FORM", o.form, "The form to change")->required();
  command.add_option("KEY=VALUE", o.edits, "Field edits, applied left to right")->required();
}

int run_set_command(const SetCommandOptions& o, Streams io) {
  return run_set(o.form, o.edits, o.set, io);
}

}  // namespace

// constinit has the entry built at compile time, so it does not depend on the order in which files
// are initialised.
constinit const Command kSetCommand =
    command_entry<SetCommandOptions, add_set_options, run_set_command>(
        "set", "Change named fields of a form and write it back");

}  // namespace grf
