// The driver: name, open, editing passes, the offer of a second pass, save.
#include "editor/editor.h"

#include "console/messages.h"
#include "console/prompts.h"
#include "form/form_file.h"

bool is_pie_chart() { return form.graph_type == kPieChart; }

std::string number_column(std::size_t width, int number) {
  std::string digits = std::to_string(number);
  return std::string(width > digits.size() ? width - digits.size() : 0, ' ') + digits;
}

void list_line(std::size_t width, int number, std::string_view label, std::string_view value) {
  say("%s ... %s %s\n", {number_column(width, number), label, value});
}

void editing_pass() {
  graph_type_step();
  while (values_step() == kAgain) {
  }
  set_y_count(form, derive_y_count(form));
  while (titles_step() == kAgain) {
  }
  while (colors_step() == kAgain) {
  }
}

void run_editor(int argc, char** argv) {
  std::string form_name;
  if (argc > 1) {
    form_name = argv[1];
  } else {
    say("%s ", {message(8)});
    form_name = read_answer(kWholeLine);
    if (form_name.empty()) end_program(0);
  }
  open_form(form_name);
  editing_pass();
  if (create_mode) {
    say("\n%s ", {message(62)});
    if (ask_yes_no()) {
      create_mode = false;
      editing_pass();
    }
  }
  save_form(form_name);
  end_program(0);
}
