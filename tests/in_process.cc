// The in-process editor run.
#include "tests/in_process.h"

#include "console/byte_stream.h"
#include "console/prompts.h"
#include "editor/editor.h"

using console::set_console;
using console::set_program_end_handler;
using console::StringSink;
using console::StringSource;

namespace editor {

namespace {

// Thrown by the program-end handler and caught in run_editor_in_process, so ending the program
// unwinds the editor's stack and hands back its status while the calling process lives on.
struct ProgramEnded {
  int status;
};
[[noreturn]] void throw_end(int status) { throw ProgramEnded{status}; }

}  // namespace

InProcessResult run_editor_in_process(const std::vector<std::string>& args,
                                      const std::string& input) {
  StringSource source(input);
  StringSink sink;
  set_console(source, sink);
  set_program_end_handler(throw_end);

  std::vector<std::string> words = {"grfedit"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer into the strings of words, so words must not grow after this.
  for (std::string& w : words) argv.push_back(w.data());
  // The count passed on leaves this null out: for {"sales"} it is 2, while argv holds 3 entries.
  argv.push_back(nullptr);

  InProcessResult result;
  try {
    run_editor(static_cast<int>(words.size()), argv.data());
  } catch (const ProgramEnded& end) {
    // If run_editor returns without a throw, status stays -1.
    result.status = end.status;
  }
  result.out = std::move(sink.text);
  return result;
}

}  // namespace editor
