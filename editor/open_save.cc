// Opening and saving the run's form: what the file layer reports, turned into the
// dialogue's messages and the program's end.
#include <errno.h>

#include <cstring>
#include <string>

#include "console/messages.h"
#include "console/prompts.h"
#include "editor/steps.h"
#include "form/form_name.h"

using console::fail_with;
using console::message;
using console::Msg;
using console::say;
using console::say_error;
using form::Access;
using form::find_form_name;
using form::FormOutcome;
using form::FormStatus;
using form::init_new_form;
using form::kMaxFormName;
using form::Lookup;
using form::normalise_form_name;
using form::Probe;
using form::probe_form;
using form::sync_directory_of;
using io::HandledSignalsBlocked;

namespace editor {

namespace {

// Ends the run through fail_with, removing first the empty file of a new form this run
// created and has not saved.
[[noreturn]] void fail(EditorRun& run, Msg entry, std::string_view argument) {
  run.new_form.remove_unsaved();
  fail_with(entry, argument);
}

// Locks the open form; a form another run holds, or one that cannot be locked for another
// reason than a file system without locks, is refused with entry 58.
void lock_form(EditorRun& run) {
  FormOutcome locked = run.file.lock();
  if (locked.ok()) return;
  if (locked.status == FormStatus::kLocked) {
    say_error("grfedit: " + run.name + " is being edited by another run");
  } else {
    say_error("grfedit: " + run.name + " cannot be locked: " + std::strerror(locked.error));
  }
  fail(run, Msg::kCantOpen, run.name);
}

void create_form(EditorRun& run) {
  FormOutcome created = run.new_form.create(run.file, run.name);
  // No directory to create it in: the name itself is wrong.
  if (created.error == ENOENT) fail(run, Msg::kBadFilename, run.name);
  say("%s %s\n", {message(Msg::kCreating), run.name});
  if (!created.ok()) fail(run, Msg::kCantCreate, run.name);
  lock_form(run);
  init_new_form(run.form);
  run.create_mode = true;
}

void open_existing_form(EditorRun& run, const struct stat& probed) {
  say("%s %s\n", {message(Msg::kModifying), run.name});
  if (!run.file.open(run.name, Access::kReadWrite, probed).ok()) {
    fail(run, Msg::kCantOpen, run.name);
  }
  lock_form(run);
  switch (run.file.read(run.form).status) {
    case FormStatus::kOk:
      break;
    case FormStatus::kNotValid:
      fail(run, Msg::kNotValid, "");
    default:
      fail(run, Msg::kCantRead, run.name);
  }
  run.create_mode = false;
}

}  // namespace

void open_form(EditorRun& run) {
  std::string& name = run.name;
  normalise_form_name(name);
  if (name.size() > kMaxFormName) fail(run, Msg::kBadFilename, name);
  // The system these forms come from does not tell cases apart: a file whose name differs
  // only in case is the form.
  Lookup lookup = find_form_name(name);
  if (lookup == Lookup::kAmbiguous) fail(run, Msg::kBadFilename, name);
  // Nothing stands under the name in any case: a form to create, with no stat needed.
  if (lookup == Lookup::kNone) return create_form(run);
  struct stat st;
  switch (probe_form(name, st)) {
    case Probe::kPathNotFound:
      fail(run, Msg::kBadFilename, name);
    case Probe::kCreate:
      return create_form(run);
    case Probe::kExisting:
      return open_existing_form(run, st);
  }
}

void save_form(EditorRun& run) {
  say("\n%s %s", {message(Msg::kSaving), run.name});
  // The write, its rollback and the syncs run to their end before any signal is taken.
  HandledSignalsBlocked blocked;
  FormOutcome saved = run.file.save(run.name, run.form);
  if (saved.status == FormStatus::kReplaced) {
    say_error("grfedit: " + run.name + " was replaced during the edit; nothing was written");
  }
  bool closed = run.file.close().ok();
  if (!saved.ok() || !closed) fail(run, Msg::kCantWrite, run.name);
  run.new_form.disarm();
}

}  // namespace editor
