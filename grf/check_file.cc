// The check of one form file: the first bytes read, every problem reported.
#include "grf/check_file.h"

#include <errno.h>

#include <algorithm>

#include "grf/check.h"
#include "grf/load.h"
#include "io/fd_io.h"

using form::FormFile;
using form::FormOutcome;
using form::GraphForm;
using form::kFormSize;
using io::read_up_to;

namespace grf {

bool check_form(const std::string& path, bool verbose, Output& out, Output& err) {
  FormFile file;
  FormOutcome opened = file.open_to_read(path);
  if (!opened.ok()) {
    err.report(path, load_problem(opened, file, GraphForm{}));
    return false;
  }
  // One read of what the layout needs; a short read means the file shrank meanwhile.
  std::uint8_t bytes[kFormSize];
  std::size_t want = static_cast<std::size_t>(
      std::min<long long>(file.status().st_size, static_cast<long long>(kFormSize)));
  ssize_t got = read_up_to(file.fd(), bytes, want);
  if (got < 0) {
    err.report(path, failure("cannot read", errno));
    return false;
  }
  std::vector<std::string> problems = form_problems(bytes, static_cast<std::size_t>(got));
  for (const std::string& p : problems) err.report(path, p);
  if (problems.empty() && verbose) out.report(path, "ok");
  return problems.empty();
}

}  // namespace grf
