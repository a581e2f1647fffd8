// grf check: its flag and its run, every problem of each form reported.
#include "grf/check_file.h"
#include "grf/command_files.h"
#include "grf/command_table.h"

namespace grf {

namespace {

constexpr FormsFlag kVerbose{"-v,--verbose", "Print \"FORM: ok\" for each sound form"};

int run_check(const std::vector<std::string>& forms, bool verbose, Streams io) {
  return each_form(
      forms, [&](const std::string& path) { return check_form(path, verbose, io.out, io.err); });
}

}  // namespace

constinit const Command kCheckCommand = forms_and_flag_entry<kVerbose, run_check>(
    "check", "Report every problem of each form on standard error; change nothing");

}  // namespace grf
