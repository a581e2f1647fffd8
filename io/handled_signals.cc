// The handled signals and their handler. The handler may only use what is safe in a signal
// handler, so what it removes is kept in plain static slots.
#include "io/handled_signals.h"

#include <errno.h>
#include <limits.h>
#include <unistd.h>

#include <cstring>

namespace io {

namespace {

// Every signal whose default action ends the process and that can be caught, but for the
// faults of the program itself (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS),
// which are left to their defaults; SIGPIPE and SIGXFSZ are ignored by the run anyway.
constexpr int kHandled[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGALRM, SIGTERM,   SIGUSR1, SIGUSR2,
                            SIGPOLL, SIGPROF, SIGVTALRM, SIGXCPU, SIGSTKFLT, SIGPWR};

// A new form and the temporary file of an output are the most one run has at a time.
constexpr int kSlots = 2;

struct Slot {
  char path[PATH_MAX];
  dev_t dev;
  ino_t ino;
  bool only_if_empty;
  volatile sig_atomic_t armed;
};
Slot slots[kSlots];

// A database session and its cancelling are the most one run has at a time.
constexpr int kCallSlots = 2;

struct CallSlot {
  CalledOnSignal::Function function;
  void* arg;
  volatile sig_atomic_t armed;
};
CallSlot call_slots[kCallSlots];
bool handlers_installed = false;

sigset_t handled_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kHandled) sigaddset(&set, sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
  return set;
}

void remove_if_still_there(const Slot& s) {
  struct stat st;
  if (lstat(s.path, &st) == 0 && st.st_dev == s.dev && st.st_ino == s.ino && S_ISREG(st.st_mode) &&
      (!s.only_if_empty || st.st_size == 0)) {
    unlink(s.path);
  }
}

// Makes the armed calls and removes the armed files, then lets the signal end the process as it
// would have: the disposition is back to the default (SA_RESETHAND), and the signal raised again is
// delivered once the handler returns.
void on_fatal_signal(int sig) {
  int saved_errno = errno;
  for (CallSlot& c : call_slots) {
    if (c.armed) {
      c.armed = 0;
      c.function(c.arg);
    }
  }
  for (Slot& s : slots) {
    if (s.armed) {
      s.armed = 0;
      remove_if_still_there(s);
    }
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

void install_handlers() {
  if (handlers_installed) return;
  handlers_installed = true;
  struct sigaction action = {};
  action.sa_handler = on_fatal_signal;
  action.sa_flags = SA_RESETHAND;
  action.sa_mask = handled_set();
  for (int sig : kHandled) install(sig, action);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) install(sig, action);
}

}  // namespace

HandledSignalsBlocked::HandledSignalsBlocked() {
  sigset_t set = handled_set();
  sigprocmask(SIG_BLOCK, &set, &old_);
}

HandledSignalsBlocked::~HandledSignalsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

bool RemovedOnSignal::arm(const std::string& path, const struct stat& st, When when) {
  disarm();
  if (path.size() >= PATH_MAX) return false;
  int free_slot = -1;
  for (int i = 0; i < kSlots && free_slot < 0; ++i) {
    if (!slots[i].armed) free_slot = i;
  }
  if (free_slot < 0) return false;
  Slot& s = slots[free_slot];
  std::memcpy(s.path, path.c_str(), path.size() + 1);
  s.dev = st.st_dev;
  s.ino = st.st_ino;
  s.only_if_empty = when == When::kIfEmpty;
  s.armed = 1;
  slot_ = free_slot;
  install_handlers();
  return true;
}

void RemovedOnSignal::disarm() {
  if (slot_ >= 0) slots[slot_].armed = 0;
  slot_ = -1;
}

void RemovedOnSignal::remove_now() {
  if (slot_ >= 0 && slots[slot_].armed) remove_if_still_there(slots[slot_]);
  disarm();
}

bool CalledOnSignal::arm(Function function, void* arg) {
  disarm();
  HandledSignalsBlocked blocked;
  for (int i = 0; i < kCallSlots; ++i) {
    if (call_slots[i].armed) continue;
    call_slots[i].function = function;
    call_slots[i].arg = arg;
    call_slots[i].armed = 1;
    slot_ = i;
    install_handlers();
    return true;
  }
  return false;
}

void CalledOnSignal::disarm() {
  if (slot_ >= 0) call_slots[slot_].armed = 0;
  slot_ = -1;
}

}  // namespace io
