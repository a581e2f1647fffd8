// The signals a run takes as a request to end (Ctrl-C, kill, a hang-up, ...), the files
// such a signal must not leave behind and the work it must stop elsewhere first (a query
// running on a database server): a handler calls and removes them, then lets the signal
// end the process as it would have.
#pragma once

#include <signal.h>
#include <sys/stat.h>

#include <string>

namespace io {

// Blocks, for its lifetime, the handled signals: a signal that comes meanwhile is taken
// when the object goes. Blocks nest.
class HandledSignalsBlocked {
 public:
  HandledSignalsBlocked();
  ~HandledSignalsBlocked();
  HandledSignalsBlocked(const HandledSignalsBlocked&) = delete;
  HandledSignalsBlocked& operator=(const HandledSignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

// One file that must go should the run end before it is kept: removed by a handled signal,
// or by remove_now(), but only while its name still refers to it (same device and inode) and,
// for kIfEmpty, while it is still empty. At most two are armed at a time.
class RemovedOnSignal {
 public:
  enum class When { kAlways, kIfEmpty };
  RemovedOnSignal() = default;
  ~RemovedOnSignal() { disarm(); }
  RemovedOnSignal(const RemovedOnSignal&) = delete;
  RemovedOnSignal& operator=(const RemovedOnSignal&) = delete;

  // Watches the file just made under path (st: what fstat found). Call with the handled
  // signals blocked, so that none strikes between making the file and this call. False
  // when it cannot be watched (a path too long to keep); nothing is armed then.
  bool arm(const std::string& path, const struct stat& st, When when);
  // The file is kept: nothing is to be removed.
  void disarm();
  // Removes the file now if armed and it is still the one watched; then disarms.
  void remove_now();

 private:
  int slot_ = -1;
};

// A call the handled signals make before the run ends, such as one that cancels a query
// running on a server. The function must be safe in a signal handler; arg must stay valid
// while armed. At most two are armed at a time.
class CalledOnSignal {
 public:
  using Function = void (*)(void* arg);
  CalledOnSignal() = default;
  ~CalledOnSignal() { disarm(); }
  CalledOnSignal(const CalledOnSignal&) = delete;
  CalledOnSignal& operator=(const CalledOnSignal&) = delete;

  // From now on a handled signal calls function(arg) first. False when no slot is free;
  // nothing is armed then.
  bool arm(Function function, void* arg);
  // No call is made any more.
  void disarm();

 private:
  int slot_ = -1;
};

}  // namespace io
