// Process start-up: the descriptors and signals the editor relies on, then the driver.
#include <unistd.h>

#include "console/byte_stream.h"
#include "console/prompts.h"
#include "editor/editor.h"
#include "io/process_setup.h"

using console::FdSink;
using console::FdSource;
using console::set_console;
using editor::run_editor;
using io::prepare_process;

int main(int argc, char** argv) {
  prepare_process();
  static FdSource input(STDIN_FILENO);
  static FdSink output(STDOUT_FILENO);
  static FdSink errors(STDERR_FILENO);
  set_console(input, output, &errors);
  run_editor(argc, argv);
}
