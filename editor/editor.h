// The form editor: the driver that runs the dialogue on one form.
#pragma once

namespace editor {

// Takes the form name from argv[1] or asks for it, opens the form, runs the editing
// passes and saves. Never returns: the program ends through end_program or fail_with.
[[noreturn]] void run_editor(int argc, char** argv);

}  // namespace editor
