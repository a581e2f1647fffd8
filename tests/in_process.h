// Running the whole editor inside the calling process, on a string of input, with the
// program's end caught instead of ending the process. For fuzzing and regression cases.
#pragma once

#include <string>
#include <vector>

namespace editor {

struct InProcessResult {
  std::string out;
  int status = -1;
};

// Runs the editor as if started with these words after the program's own (forms are
// looked up from the current directory) and leaves no descriptor open.
InProcessResult run_editor_in_process(const std::vector<std::string>& args,
                                      const std::string& input);

}  // namespace editor
