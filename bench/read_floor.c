/* The floor for reading many small files: for each path given, open it, read up to one
 * 4096-byte block, close it. Fails when a file cannot be opened or read.
 *
 *     read_floor FILE...
 */
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
  static char block[4096];
  for (int i = 1; i < argc; ++i) {
    int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
    if (fd < 0 || read(fd, block, sizeof block) < 0 || close(fd) != 0) return 1;
  }
  return 0;
}
