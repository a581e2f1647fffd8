// grf upgrade: its flag and its run, which converts each 705-byte form in place as the
// editor's open-and-save does and leaves a 768-byte form untouched; with --dry-run it says
// what would be done, changing nothing.
#include "form/form_edit.h"
#include "form/form_file.h"
#include "grf/command_files.h"
#include "grf/command_table.h"
#include "grf/load.h"

using form::Access;
using form::FormFile;
using form::GraphForm;
using form::kFormSize;
using form::make_ready_to_save;
using form::may_be_written;

namespace grf {

namespace {

constexpr FormsFlag kDryRun{"--dry-run", "Say what would be done; change nothing"};

int run_upgrade(const std::vector<std::string>& forms, bool dry_run, Streams io) {
  return each_form(forms, [&](const std::string& path) {
    FormFile file;
    GraphForm record;
    Access access = dry_run ? Access::kRead : Access::kReadWriteIfAllowed;
    if (!load_form(path, access, file, record, io.err)) return false;
    if (file.layout() == kFormSize) {
      io.out.report(path, "already in the 768-byte layout, left as it is");
      return true;
    }
    if (dry_run ? !may_be_written(path, file.status()) : !file.writable()) {
      io.err.report(path, "read-only, left in the 705-byte layout");
      return false;
    }
    if (dry_run) {
      io.out.report(path, "would be upgraded from the 705-byte to the 768-byte layout");
      return true;
    }
    // The editor's open-and-save: the conversion read_record made, the record made ready
    // to save as its editing pass makes it, the save that checks the name and writes the
    // whole record at once.
    make_ready_to_save(record);
    if (!write_and_close(file, record, path, io.err)) return false;
    io.out.report(path, "upgraded from the 705-byte to the 768-byte layout");
    return true;
  });
}

}  // namespace

constinit const Command kUpgradeCommand = forms_and_flag_entry<kDryRun, run_upgrade>(
    "upgrade", "Convert 705-byte forms to the 768-byte layout in place");

}  // namespace grf
