// The driver: name, open, editing passes, the offer of a second pass, save.
#include "editor/editor.h"

#include "console/messages.h"
#include "console/prompts.h"
#include "editor/steps.h"
#include "form/form_edit.h"

using console::ask_yes_no;
using console::end_program;
using console::kWholeLine;
using console::message;
using console::Msg;
using console::read_answer;
using console::say;
using console::say_error;
using form::make_ready_to_save;

namespace editor {

namespace {

constexpr std::string_view kUsage =
    "Usage: grfedit [NAME]\n"
    "Creates or edits one graph form file (.GRF): its graph type, value expressions,\n"
    "titles and colours, through questions answered on standard input.\n"
    "\n"
    "NAME is the form. Without an extension it gets .GRF, and its file name is\n"
    "upper-cased; an existing form is found whatever the case of its name. Without\n"
    "NAME the tool asks for one.\n"
    "\n"
    "Scripts drive it by writing one answer per line to its standard input, in the\n"
    "order the questions come; at the end of input every question gets the empty\n"
    "answer, so the run always reaches the save.\n"
    "\n"
    "Options:\n"
    "  -h, --help   show this help and exit\n"
    "  --version    show the version and exit\n"
    "  --           end of options: the next word is the name\n"
    "\n"
    "Exit status: 0 when the form was saved or no name was given, 1 when the run\n"
    "failed (its last line says why), 2 for an unknown option.\n";

// One pass of the four steps; between expressions and titles the form is made ready to
// save (its type and y_count settled), as the steps after it read it.
void editing_pass(EditorRun& run) {
  graph_type_step(run);
  while (values_step(run) == StepResult::kAgain) {
  }
  make_ready_to_save(run.form);
  while (titles_step(run) == StepResult::kAgain) {
  }
  while (colors_step(run) == StepResult::kAgain) {
  }
}

}  // namespace

std::string number_column(std::size_t width, int number) {
  std::string digits = std::to_string(number);
  return std::string(width > digits.size() ? width - digits.size() : 0, ' ') + digits;
}

void list_line(std::size_t width, int number, std::string_view label, std::string_view value) {
  say("%s ... %s %s\n", {number_column(width, number), label, value});
}

void run_editor(int argc, char** argv) {
  // A first word that begins with "-" is an option, never a form name ("-" alone is one).
  int name_slot = 1;
  if (argc > 1 && argv[1][0] == '-' && argv[1][1] != '\0') {
    std::string_view option = argv[1];
    if (option == "--help" || option == "-h") {
      say(kUsage);
      end_program(0);
    }
    if (option == "--version") {
      say("grfedit " GRFEDIT_VERSION "\n");
      end_program(0);
    }
    if (option != "--") {
      say_error("grfedit: unknown option '" + std::string(option) + "'\nTry 'grfedit --help'.");
      end_program(2);
    }
    name_slot = 2;
  }
  EditorRun run;
  if (argc > name_slot) {
    run.name = argv[name_slot];
  } else {
    say("%s ", {message(Msg::kEnterFormName)});
    run.name = read_answer(kWholeLine);
    if (run.name.empty()) end_program(0);
  }
  open_form(run);
  editing_pass(run);
  if (run.create_mode) {
    say("\n%s ", {message(Msg::kModifyNewForm)});
    if (ask_yes_no()) {
      run.create_mode = false;
      editing_pass(run);
    }
  }
  save_form(run);
  end_program(0);
}

}  // namespace editor
