/* Times two commands side by side: RUNS rounds, each running both (in turns, so that
 * neither always goes first) with standard input fed from ANSWERS, either as the file
 * itself or through a pipe filled beforehand, and standard output to /dev/null. For a new
 * form FORM is removed before every run. Prints the median wall time of each command in
 * nanoseconds, "A B", and fails when any run does not exit 0.
 *
 *     pair_runs RUNS new|existing file|pipe ANSWERS FORM -- A [ARGS...] -- B [ARGS...]
 */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static char answers[1 << 16];
static ssize_t answers_size;

static int compare(const void* a, const void* b) {
  long long x = *(const long long*)a, y = *(const long long*)b;
  return (x > y) - (x < y);
}

/* Runs the command once; returns its wall time in nanoseconds, or -1 when it failed. */
static long long run(char** command, int new_form, int through_pipe, const char* answers_path,
                     const char* form, int null_fd) {
  if (new_form) unlink(form);
  int in_fd;
  if (through_pipe) {
    int ends[2];
    if (pipe(ends) != 0 || write(ends[1], answers, answers_size) != answers_size) return -1;
    close(ends[1]);
    in_fd = ends[0];
  } else {
    in_fd = open(answers_path, O_RDONLY);
    if (in_fd < 0) return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_fd, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, null_fd, STDOUT_FILENO);

  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pid_t pid;
  int status = -1;
  if (posix_spawn(&pid, command[0], &actions, NULL, command, environ) != 0) return -1;
  waitpid(pid, &status, 0);
  clock_gettime(CLOCK_MONOTONIC, &end);
  posix_spawn_file_actions_destroy(&actions);
  close(in_fd);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return (end.tv_sec - start.tv_sec) * 1000000000LL + (end.tv_nsec - start.tv_nsec);
}

int main(int argc, char** argv) {
  if (argc < 9 || strcmp(argv[6], "--") != 0) {
    fprintf(stderr, "usage: pair_runs RUNS new|existing file|pipe ANSWERS FORM -- A... -- B...\n");
    return 2;
  }
  int runs = atoi(argv[1]);
  int new_form = strcmp(argv[2], "new") == 0;
  int through_pipe = strcmp(argv[3], "pipe") == 0;
  const char* answers_path = argv[4];
  const char* form = argv[5];
  char** commands[2] = {argv + 7, NULL};
  for (int i = 7; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) {
      argv[i] = NULL;
      commands[1] = argv + i + 1;
    }
  }
  if (!commands[1] || !commands[1][0] || runs < 1) return 2;

  int fd = open(answers_path, O_RDONLY);
  if (fd < 0 || (answers_size = read(fd, answers, sizeof answers)) < 0) return 2;
  close(fd);
  int null_fd = open("/dev/null", O_WRONLY);

  long long* times[2] = {calloc(runs, sizeof(long long)), calloc(runs, sizeof(long long))};
  for (int r = 0; r < runs; ++r) {
    for (int turn = 0; turn < 2; ++turn) {
      int which = (r + turn) % 2;
      long long ns = run(commands[which], new_form, through_pipe, answers_path, form, null_fd);
      if (ns < 0) {
        fprintf(stderr, "pair_runs: %s failed\n", commands[which][0]);
        return 1;
      }
      times[which][r] = ns;
    }
  }
  for (int which = 0; which < 2; ++which) qsort(times[which], runs, sizeof(long long), compare);
  printf("%lld %lld\n", times[0][runs / 2], times[1][runs / 2]);
  return 0;
}
