/* The floor for a scripted run of the editor: the system calls such a run cannot do
 * without, and nothing else. It checks the standard descriptors and ignores SIGPIPE and
 * SIGXFSZ as the editor does. A new form: looks the name up (lstat) and scans the folder
 * for it in another case, creates it exclusively with the signals blocked, sets a handler
 * for each signal that would leave the empty file behind, and locks it. An existing form:
 * lstat and stat, the write-permission check, open, fstat, lock, and one read of its 768
 * bytes. Then it reads ANSWERS lines of standard input the way the editor must (a regular
 * file in 4096-byte blocks, seeking back over what it did not use; anything else a byte at
 * a time, so as never to consume past the last line end) and writes TRANSCRIPT, split into
 * one piece before each answer and one after the last, flushing what is pending only
 * before a read that may block and at the end. The save, with the signals blocked: a stat
 * to check the name still refers to the file, the record written, synced and closed, and
 * for a new form its folder synced.
 *
 *     editor_floor new|existing FORM ANSWERS TRANSCRIPT
 */
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/file.h>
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

static void on_signal(int sig) {
  (void)sig;
  _exit(1);
}

/* The signals whose default ends the process, less the program's own faults. */
static sigset_t guarded_signals(void) {
  static const int kGuarded[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGALRM, SIGTERM,   SIGUSR1, SIGUSR2,
                                 SIGPOLL, SIGPROF, SIGVTALRM, SIGXCPU, SIGSTKFLT, SIGPWR};
  sigset_t set;
  sigemptyset(&set);
  for (size_t i = 0; i < sizeof kGuarded / sizeof kGuarded[0]; ++i) sigaddset(&set, kGuarded[i]);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
  return set;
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
  sigset_t guarded = guarded_signals(), old_mask;
  struct stat st, opened;
  int fd;
  if (create) {
    if (lstat(form, &st) == 0) return 1;
    DIR* dir = opendir(".");
    if (!dir) return 1;
    for (struct dirent* e; (e = readdir(dir)) != NULL;) {
      if (strcasecmp(e->d_name, form) == 0) return 1;
    }
    closedir(dir);
    sigprocmask(SIG_BLOCK, &guarded, &old_mask);
    fd = open(form, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0 || fstat(fd, &opened) != 0) return 1;
    struct sigaction handler;
    memset(&handler, 0, sizeof handler);
    handler.sa_handler = on_signal;
    handler.sa_mask = guarded;
    for (int sig = 1; sig <= SIGRTMAX; ++sig) {
      if (sigismember(&guarded, sig) == 1) sigaction(sig, &handler, NULL);
    }
    sigprocmask(SIG_SETMASK, &old_mask, NULL);
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return 1;
  } else {
    if (lstat(form, &st) != 0 || stat(form, &st) != 0 || access(form, W_OK) != 0) return 1;
    fd = open(form, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 || fstat(fd, &opened) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) return 1;
    if (read(fd, record, sizeof record) != (ssize_t)sizeof record) return 1;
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

  sigprocmask(SIG_BLOCK, &guarded, &old_mask);
  if (stat(form, &st) != 0 || st.st_ino != opened.st_ino) return 1;
  if (pwrite(fd, record, sizeof record, 0) != (ssize_t)sizeof record) return 1;
  if (fsync(fd) != 0 || close(fd) != 0) return 1;
  if (create) {
    int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || fsync(dir) != 0 || close(dir) != 0) return 1;
  }
  sigprocmask(SIG_SETMASK, &old_mask, NULL);
  flush_pending();
  return 0;
}
