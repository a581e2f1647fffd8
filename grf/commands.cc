// The subcommands: what each does to a form and what it says about it.
#include "grf/commands.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/messages.h"
#include "form/form_edit.h"
#include "form/form_file.h"
#include "form/new_form_guard.h"
#include "grf/check_file.h"
#include "grf/json_form.h"
#include "grf/load.h"
#include "grf/preview.h"
#include "grf/replacing_file.h"
#include "grf/show.h"
#include "io/fd_io.h"

using console::type_name_entry;
using form::Access;
using form::FormFile;
using form::FormOutcome;
using form::GraphForm;
using form::kFormSize;
using form::make_ready_to_save;
using form::may_be_written;
using form::NewFormGuard;
using io::read_up_to;

namespace grf {

namespace {

// Runs the action on every form; one failing form does not stop the others.
template <typename Action>
int each_form(const std::vector<std::string>& forms, Action action) {
  int status = 0;
  for (const std::string& form : forms) {
    if (!action(form)) status = 1;
  }
  return status;
}

// Appends everything up to the end of the file to text.
bool read_all(int fd, std::string& text) {
  constexpr std::size_t kBlock = 65536;
  for (;;) {
    std::size_t had = text.size();
    text.resize(had + kBlock);
    ssize_t n = read_up_to(fd, text.data() + had, kBlock);
    text.resize(had + (n > 0 ? static_cast<std::size_t>(n) : 0));
    if (n < 0) return false;
    if (static_cast<std::size_t>(n) < kBlock) return true;
  }
}

bool read_json_file(const std::string& json_path, std::string& text, Output& err) {
  if (json_path == "-") {
    if (read_all(STDIN_FILENO, text)) return true;
    err.report(json_path, failure("cannot read", errno));
    return false;
  }
  int fd = open(json_path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    err.report(json_path, failure("cannot open", errno));
    return false;
  }
  bool read = read_all(fd, text);
  int error = errno;
  close(fd);
  if (!read) err.report(json_path, failure("cannot read", error));
  return read;
}

// Writes the record into a file that did not exist; on any failure the file goes again, as
// long as the name still refers to it and it is still empty.
bool create_form(const std::string& path, const GraphForm& record, Output& err) {
  FormFile file;
  NewFormGuard guard;
  FormOutcome created = guard.create(file, path);
  if (!created.ok()) {
    err.report(path, created.error == EEXIST ? "already exists, not replaced"
                                             : failure("cannot create", created.error));
    return false;
  }
  FormOutcome locked = file.lock();
  if (!locked.ok()) err.report(path, load_problem(locked, file, record));
  if (!locked.ok() || !write_and_close(file, record, path, err)) {
    guard.remove_unsaved();
    return false;
  }
  guard.disarm();
  return true;
}

}  // namespace

int run_show(const std::vector<std::string>& forms, Streams io) {
  bool first = true;
  return each_form(forms, [&](const std::string& path) {
    FormFile file;
    GraphForm record;
    if (!load_form(path, Access::kRead, file, record, io.err)) return false;
    if (!first) io.out.put("\n");
    first = false;
    io.out.put(show_form(record, path, file.layout(), file.status().st_size));
    return true;
  });
}

int run_json(const std::vector<std::string>& forms, bool pretty, Streams io) {
  return each_form(forms, [&](const std::string& path) {
    FormFile file;
    GraphForm record;
    if (!load_form(path, Access::kRead, file, record, io.err)) return false;
    Json j = form_to_json(record, path, file.layout(), file.status().st_size);
    io.out.put(j.dump(pretty ? 2 : -1, ' ', false, Json::error_handler_t::replace));
    io.out.put("\n");
    return true;
  });
}

int run_check(const std::vector<std::string>& forms, bool verbose, Streams io) {
  return each_form(
      forms, [&](const std::string& path) { return check_form(path, verbose, io.out, io.err); });
}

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

int run_new(const std::string& json_path, const std::string& form, Streams io) {
  std::string text;
  if (!read_json_file(json_path, text, io.err)) return 1;
  GraphForm record;
  std::vector<std::string> problems = form_from_json_text(text, record);
  for (const std::string& p : problems) io.err.report(json_path, p);
  if (!problems.empty()) return 1;
  if (!create_form(form, record, io.err)) return 1;
  io.out.report(form, "created, " + std::string(type_name_entry(record.graph_type)));
  return 0;
}

int run_preview(const std::string& form, const std::string& out_path, Streams io) {
  FormFile file;
  GraphForm record;
  if (!load_form(form, Access::kRead, file, record, io.err)) return 1;
  Preview p = preview_svg(record);
  for (const std::string& note : p.notes) io.err.report(form, note);
  if (out_path == "-") {
    io.out.put(p.svg);
    return 0;
  }
  // The picture never replaces the form it shows.
  if (refuse_own_inputs(out_path, file.status(), "-", io.err)) return 1;
  ReplacingFile out;
  if (!out.open(out_path, io.err)) return 1;
  out.out().put(p.svg);
  return out.commit(io.err) ? 0 : 1;
}

}  // namespace grf
