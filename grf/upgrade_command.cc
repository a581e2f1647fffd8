// grf upgrade: its flag and its run.
#include "grf/command_table.h"

namespace grf {

namespace {

constexpr FormsFlag kDryRun{"--dry-run", "Say what would be done; change nothing"};

}  // namespace

constinit const Command kUpgradeCommand = forms_and_flag_entry<kDryRun, run_upgrade>(
    "upgrade", "Convert 705-byte forms to the 768-byte layout in place");

}  // namespace grf
