// grf json: its flag and its run.
#include "grf/command_table.h"

namespace grf {

namespace {

constexpr FormsFlag kPretty{"--pretty", "Indent the JSON"};

}  // namespace

constinit const Command kJsonCommand =
    forms_and_flag_entry<kPretty, run_json>("json", "Print each form as one JSON object per line");

}  // namespace grf
