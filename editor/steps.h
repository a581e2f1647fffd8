// What the driver and the four editing steps share: the run's state, the steps and the
// listing helpers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "form/form_file.h"
#include "form/graph_form.h"
#include "form/graph_type.h"
#include "form/new_form_guard.h"

namespace editor {

// Everything one run works on, owned by the driver and handed to the steps.
struct EditorRun {
  std::string name;  // the form name; the file name once the form is open
  form::GraphForm form = {};
  // True when this run created the form and no modifying pass has started yet.
  bool create_mode = false;
  form::FormFile file;
  // Declared after the file, so that it goes first: an unsaved new form is removed by the
  // run's own end, not by this object.
  form::NewFormGuard new_form;

  bool is_pie_chart() const { return form::graph_type(form.graph_type).pie; }
};

// What a repeating step returns: run it again, or go on to the next step.
enum class StepResult { kAgain, kDone };

// Normalises the name, then opens the existing form it names or creates a new one, and
// says which; every failure ends the program through fail_with.
void open_form(EditorRun& run);
// Says so, then writes the record back and closes the file; a failure ends the program
// through fail_with.
void save_form(EditorRun& run);

void graph_type_step(EditorRun& run);
StepResult values_step(EditorRun& run);
bool edit_value(EditorRun& run, int n);
StepResult titles_step(EditorRun& run);
void edit_title(EditorRun& run, int n);
StepResult colors_step(EditorRun& run);
void choose_color(EditorRun& run, int value);

// The number right-aligned so that it ends in column `width`, blanks before it.
std::string number_column(std::size_t width, int number);
// One "N ... label value" line of a listing.
void list_line(std::size_t width, int number, std::string_view label, std::string_view value);

}  // namespace editor
