// Process start-up: the descriptors and signals the editor relies on, then the driver.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "console/byte_stream.h"
#include "console/prompts.h"
#include "editor/editor.h"

namespace {

// Opens any closed standard descriptor on /dev/null, so the form's own descriptor can
// never be 0, 1 or 2 and receive the prompts.
void keep_standard_descriptors_open() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", O_RDWR) != fd) _exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  keep_standard_descriptors_open();
  // A size limit or a vanished reader must fail a write, not kill the run.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  static FdSource input(STDIN_FILENO);
  static FdSink output(STDOUT_FILENO);
  set_console(input, output);
  run_editor(argc, argv);
}
