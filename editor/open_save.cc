// Opening and saving the run's form: what the file layer reports, turned into the
// dialogue's messages and the program's end.
#include "console/messages.h"
#include "console/prompts.h"
#include "editor/steps.h"
#include "form/form_name.h"

void open_form(EditorRun& run) {
  std::string& name = run.name;
  normalise_form_name(name);
  if (name.size() > kMaxFormName) fail_with(Msg::kBadFilename, name);
  struct stat st;
  switch (probe_form(name, st)) {
    case Probe::kPathNotFound:
      fail_with(Msg::kBadFilename, name);
    case Probe::kCreate:
      say("%s %s\n", {message(Msg::kCreating), name});
      if (!run.file.create(name).ok()) fail_with(Msg::kCantCreate, name);
      init_new_form(run.form);
      run.create_mode = true;
      return;
    case Probe::kExisting:
      break;
  }
  say("%s %s\n", {message(Msg::kModifying), name});
  if (!run.file.open(name, Access::kReadWrite, st).ok()) fail_with(Msg::kCantOpen, name);
  switch (run.file.read(run.form).status) {
    case FormStatus::kOk:
      break;
    case FormStatus::kNotValid:
      fail_with(Msg::kNotValid, "");
    default:
      fail_with(Msg::kCantRead, name);
  }
  run.create_mode = false;
}

void save_form(EditorRun& run) {
  say("\n%s %s", {message(Msg::kSaving), run.name});
  bool saved = run.file.write(run.form).ok();
  bool closed = run.file.close().ok();
  if (!saved || !closed) fail_with(Msg::kCantWrite, run.name);
}
