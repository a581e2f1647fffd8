/* The floor for a scripted run of the editor: the system calls such a run cannot do
 * without, and nothing else. It checks the standard descriptors and ignores SIGPIPE and
 * SIGXFSZ as the editor does; opens the form (a new one with an exclusive create, an
 * existing one after a stat and a write-permission check, reading its 768 bytes); reads
 * ANSWERS lines of standard input the way the editor must (a regular file in 4096-byte
 * blocks, seeking back over what it did not use; anything else a byte at a time, so as
 * never to consume past the last line end); writes TRANSCRIPT, split into one piece
 * before each answer and one after the last, flushing what is pending only before a read
 * that may block and at the end; then writes the record, syncs and closes the form.
 *
 *     editor_floor new|existing FORM ANSWERS TRANSCRIPT
 */
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kFormSize = 768, kBlock = 4096 };

static char pending[1 << 16];
static size_t pending_size;

static void flush_pending(void) {
  if (pending_size > 0 && write(STDOUT_FILENO, pending, pending_size) < 0) _exit(1);
  pending_size = 0;
}

static void add_pending(const char* bytes, size_t size) {
  if (pending_size + size > sizeof pending) flush_pending();
  memcpy(pending + pending_size, bytes, size);
  pending_size += size;
}

static unsigned char block[kBlock];
static size_t block_pos, block_end;
static int input_is_file;

/* The next byte of standard input, or -1 at its end. */
static int next_byte(void) {
  if (block_pos == block_end) {
    flush_pending(); /* the read may block */
    ssize_t n = read(STDIN_FILENO, block, input_is_file ? kBlock : 1);
    if (n <= 0) return -1;
    block_pos = 0;
    block_end = (size_t)n;
  }
  return block[block_pos++];
}

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  int create = strcmp(argv[1], "new") == 0;
  const char* form = argv[2];
  long answers = atol(argv[3]);
  const char* transcript = argv[4];
  size_t transcript_size = strlen(transcript);

  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) < 0) return 1;
  }
  struct sigaction ignore;
  memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, NULL);
  sigaction(SIGXFSZ, &ignore, NULL);

  unsigned char record[kFormSize];
  memset(record, 0, sizeof record);
  record[0] = 19;
  struct stat st;
  int fd;
  if (create) {
    if (stat(form, &st) == 0) return 1;
    fd = open(form, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return 1;
  } else {
    if (stat(form, &st) != 0 || access(form, W_OK) != 0) return 1;
    fd = open(form, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || fstat(fd, &st) != 0) return 1;
    if (pread(fd, record, sizeof record, 0) != (ssize_t)sizeof record) return 1;
  }

  if (fstat(STDIN_FILENO, &st) != 0) return 1;
  input_is_file = S_ISREG(st.st_mode);
  off_t start = input_is_file ? lseek(STDIN_FILENO, 0, SEEK_CUR) : 0;
  off_t used = 0;
  size_t piece = transcript_size / (size_t)(answers + 1);
  for (long k = 0; k < answers; ++k) {
    add_pending(transcript + k * piece, piece);
    for (int c; (c = next_byte()) >= 0;) {
      ++used;
      if (c == '\n') break;
    }
  }
  add_pending(transcript + answers * piece, transcript_size - answers * piece);
  if (input_is_file && block_pos < block_end) lseek(STDIN_FILENO, start + used, SEEK_SET);

  if (pwrite(fd, record, sizeof record, 0) != (ssize_t)sizeof record) return 1;
  if (fsync(fd) != 0 || close(fd) != 0) return 1;
  flush_pending();
  return 0;
}
