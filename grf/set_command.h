// `grf set`: changes named fields of one form and writes it back as the editor saves it.
#pragma once

#include <string>
#include <vector>

#include "form/graph_form.h"
#include "grf/output.h"

namespace grf {

// Applies KEY=VALUE words to the record left to right, each key resolved by the type the
// record has at that point (see find_edit_key) and each value taken as apply_value takes
// it, then derives y_count as the editor's pass does. Returns every problem as
// "KEY: what is wrong"; the record is to be dropped when there is any.
std::vector<std::string> apply_edits(form::GraphForm& record,
                                     const std::vector<std::string>& words);

struct SetOptions {
  bool dry_run = false;  // print what would change, write nothing
  bool quiet = false;    // print nothing but problems
};

// Reads the form, applies the edits and, when a byte changes (always for a 705-byte form,
// which is converted), writes it back with the form layer's durable write. Each change is
// printed as "FORM: KEY: OLD -> NEW". Returns 0, or 1 after reporting on err.
int run_set(const std::string& form, const std::vector<std::string>& words, SetOptions options,
            Streams io);

}  // namespace grf
