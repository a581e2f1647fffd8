// Loading forms for the subcommands.
#include "grf/load.h"

#include <cstring>

#include "grf/check.h"

using form::Access;
using form::FormFile;
using form::FormOutcome;
using form::FormStatus;
using form::GraphForm;

namespace grf {

// Opens, locks, reads and writes back a form, turning a failed step into one reported line.
// load_form and write_and_close carry a FormOutcome through their steps and hand the failure to
// load_problem, which picks the wording, with failure adding the errno text. The caller owns the
// FormFile, so the file locked on loading is the one later saved and closed.
std::string failure(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

std::string load_problem(const FormOutcome& outcome, const FormFile& file,
                         const GraphForm& record) {
  switch (outcome.status) {
    case FormStatus::kOk:
      return "";
    case FormStatus::kNotRegular:
      return "not a regular file";
    case FormStatus::kOpenFailed:
    case FormStatus::kCreateFailed:
      return failure("cannot open", outcome.error);
    case FormStatus::kReadFailed:
    case FormStatus::kWrongSize:
      // A size no form can have is tested first, since it explains the failure better than the
      // read error does.
      if (!is_form_size(file.status().st_size)) return size_problem(file.status().st_size);
      if (outcome.status == FormStatus::kReadFailed) return failure("cannot read", outcome.error);
      return "cannot read: the file changed while it was read";
    case FormStatus::kNotValid: {
      std::string problem = "not a valid graph form:";
      for (const std::string& p : header_problems(record)) problem += " " + p + ";";
      // Problems a and b give "not a valid graph form: a; b;", and this drops the last semicolon.
      problem.pop_back();
      return problem;
    }
    case FormStatus::kWriteFailed:
      return failure("cannot write", outcome.error);
    case FormStatus::kLocked:
      return "being edited by another run";
    case FormStatus::kReplaced:
      return "was replaced during the run; nothing was written";
  }
  return "";
}

bool load_form(const std::string& path, Access access, FormFile& file, GraphForm& record,
               Output& err) {
  FormOutcome outcome = file.open(path, access);
  // A form that will be written is locked first, as the editor locks it.
  if (outcome.ok() && file.writable()) outcome = file.lock();
  if (outcome.ok()) outcome = file.read(record);
  if (outcome.ok()) return true;
  err.report(path, load_problem(outcome, file, record));
  return false;
}

bool write_and_close(FormFile& file, const GraphForm& record, const std::string& path,
                     Output& err) {
  FormOutcome written = file.save(path, record);
  // Closed even after a failed save; the close's outcome counts only when the save succeeded, so
  // the earlier error is the one reported.
  FormOutcome closed = file.close();
  if (written.ok()) written = closed;
  if (written.ok()) return true;
  err.report(path, load_problem(written, file, record));
  return false;
}

}  // namespace grf
