// Standard descriptors and signals at start-up.
#include "io/process_setup.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace io {

void prepare_process() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && open("/dev/null", O_RDWR) != fd) _exit(1);
  }
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace io
