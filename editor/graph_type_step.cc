// Choosing the graph type.
#include "console/messages.h"
#include "console/prompts.h"
#include "editor/steps.h"

using console::ask_number;
using console::ask_yes_no;
using console::message;
using console::Msg;
using console::say;
using console::type_name_entry;
using form::GraphForm;
using form::GraphTypeInfo;
using form::kFirstGraphType;
using form::kGraphTypes;
using form::kLastGraphType;

namespace editor {

void graph_type_step(EditorRun& run) {
  GraphForm& form = run.form;
  if (!run.create_mode) {
    say("\n%s %s\n", {message(Msg::kTypeHeading), type_name_entry(form.graph_type)});
    say("%s ", {message(Msg::kChangeSetting)});
    if (!ask_yes_no()) return;
  }
  say("\n%s\n", {message(Msg::kChooseType)});
  for (const GraphTypeInfo& type : kGraphTypes) {
    say("\n%s ...... %s", {number_column(12, type.code), message(type.name)});
  }
  say("\n");
  int choice = ask_number(kFirstGraphType, kLastGraphType, message(Msg::kEnterType));
  // Left without a choice, a new form keeps no type until it is made ready to save.
  if (choice != -1) form.graph_type = static_cast<std::uint8_t>(choice);
}

}  // namespace editor
