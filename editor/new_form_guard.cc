// The new form's guard and its signal handler. The handler may only use what is safe in a
// signal handler, so the guard's state is plain static data.
#include "editor/new_form_guard.h"

#include <errno.h>
#include <limits.h>
#include <unistd.h>

#include <cstring>

namespace editor {

namespace {

// Every signal whose default action ends the process and that can be caught, but for the
// faults of the program itself (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS),
// which are left to their defaults; SIGPIPE and SIGXFSZ are ignored by the run anyway.
constexpr int kHandled[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGALRM, SIGTERM,   SIGUSR1, SIGUSR2,
                            SIGPOLL, SIGPROF, SIGVTALRM, SIGXCPU, SIGSTKFLT, SIGPWR};

char guarded_path[PATH_MAX];
dev_t guarded_dev;
ino_t guarded_ino;
volatile sig_atomic_t armed = 0;
bool handlers_installed = false;

sigset_t handled_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kHandled) sigaddset(&set, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
  return set;
}

void remove_if_still_empty() {
  struct stat st;
  if (lstat(guarded_path, &st) == 0 && st.st_dev == guarded_dev && st.st_ino == guarded_ino &&
      S_ISREG(st.st_mode) && st.st_size == 0) {
    unlink(guarded_path);
  }
}

// Removes the unsaved file, then lets the signal end the process as it would have: the
// disposition is back to the default (SA_RESETHAND), and the signal raised again is
// delivered once the handler returns.
void on_fatal_signal(int sig) {
  int saved_errno = errno;
  if (armed) {
    armed = 0;
    remove_if_still_empty();
  }
  raise(sig);
  errno = saved_errno;
}

// Called with the handled signals blocked, so that none is taken by the new handler
// before an older disposition is put back.
void install(int sig, const struct sigaction& action) {
  struct sigaction old;
  if (sigaction(sig, &action, &old) != 0) return;
  // A signal the run was started with ignored (nohup) stays ignored; putting SIG_IGN
  // back also discards one that came in meanwhile.
  if (old.sa_handler != SIG_DFL) sigaction(sig, &old, nullptr);
}

}  // namespace

void NewFormGuard::arm(const std::string& path, const struct stat& st) {
  if (path.size() >= sizeof guarded_path) return;  // cannot be a name the run created
  std::memcpy(guarded_path, path.c_str(), path.size() + 1);
  guarded_dev = st.st_dev;
  guarded_ino = st.st_ino;
  armed = 1;
  if (!handlers_installed) {
    handlers_installed = true;
    struct sigaction action = {};
    action.sa_handler = on_fatal_signal;
    action.sa_flags = SA_RESETHAND;
    action.sa_mask = handled_set();
    for (int sig : kHandled) install(sig, action);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig, action);
  }
}

void NewFormGuard::disarm() { armed = 0; }

void NewFormGuard::remove_unsaved() {
  if (armed) remove_if_still_empty();
  armed = 0;
}

HandledSignalsBlocked::HandledSignalsBlocked() {
  sigset_t set = handled_set();
  sigprocmask(SIG_BLOCK, &set, &old_);
}

HandledSignalsBlocked::~HandledSignalsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

}  // namespace editor
