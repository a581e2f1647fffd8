// grf json: its flag and its run, each form as one JSON object.
#include "form/form_file.h"
#include "grf/command_files.h"
#include "grf/command_table.h"
#include "grf/json_form.h"
#include "grf/load.h"

using form::Access;
using form::FormFile;
using form::GraphForm;

namespace grf {

namespace {

constexpr FormsFlag kPretty{"--pretty", "Indent the JSON"};

// Returning false reports a form that load_form refused. An indent of -1 keeps the object on one
// line, and the replace handler stops dump from throwing when a path is not valid UTF-8.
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

}  // namespace

// constinit requires compile-time initialisation, so the entry is complete before code in another
// source file can read it.
constinit const Command kJsonCommand =
    forms_and_flag_entry<kPretty, run_json>("json", "Print each form as one JSON object per line");

}  // namespace grf
