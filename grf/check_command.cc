// grf check: its flag and its run.
#include "grf/command_table.h"

namespace grf {

namespace {

constexpr FormsFlag kVerbose{"-v,--verbose", "Print \"FORM: ok\" for each sound form"};

}  // namespace

constinit const Command kCheckCommand = forms_and_flag_entry<kVerbose, run_check>(
    "check", "Report every problem of each form on standard error; change nothing");

}  // namespace grf
