#!/usr/bin/env python3
"""The system calls grf check makes per form, counted with strace.

Each form costs one non-blocking open of its path (nothing looks the path up before it),
an fstat of the descriptor, one read and a close, and nothing more: the calls of a run on
five forms are those of a run on one form and four times those four.

Usage: check_syscalls_test.py GRF STRACE
Without strace the test is skipped (exit 77).
"""
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile

CALL = re.compile(r"^(?:\d+ +)?(\w+)\((.*)")
MEMORY_CALLS = {"brk", "mmap", "munmap", "mremap", "mprotect", "madvise"}
RESULT = re.compile(r"= (\d+)$")
FD_ARGUMENT = re.compile(r"(\d+)[,)]")


def traced(strace, grf, forms, work):
    log = os.path.join(work, "strace.log")
    # LeakSanitizer cannot run under ptrace: a sanitizer build is traced without it.
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    r = subprocess.run([strace, "-f", "-qq", "-o", log, grf, "check", *forms], cwd=work,
                       capture_output=True, env=env)
    if r.returncode != 0:
        sys.exit(f"FAIL: grf check exited {r.returncode}: {r.stderr.decode(errors='replace')}")
    calls = []
    # A sanitizer build's runtime reads /proc/self/maps as its allocator goes, more or fewer
    # times from run to run: its open, reads and close are not a form's cost.
    proc_fds = set()
    with open(log) as f:
        for line in f:
            m = CALL.match(line)
            if not m:
                continue
            call, args = m.group(1), m.group(2)
            pid = line.split()[0]
            if call in ("open", "openat") and '"/proc/' in args:
                result = RESULT.search(args)
                if result:
                    proc_fds.add((pid, result.group(1)))
                continue
            fd = FD_ARGUMENT.match(args)
            if call in ("read", "close", "fstat", "lseek") and fd and (pid, fd.group(1)) in proc_fds:
                if call == "close":
                    proc_fds.discard((pid, fd.group(1)))
                continue
            calls.append((call, args))
    return calls


def main():
    grf, strace = os.path.abspath(sys.argv[1]), shutil.which(sys.argv[2])
    if not strace:
        print("SKIPPED: strace is not installed (scripts/install-deps test installs it)")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as work:
        forms = [f"F{i}.GRF" for i in range(5)]
        for name in forms:
            r = subprocess.run([grf, "new", "--from-json", "-", name], cwd=work, input=b"{}",
                               capture_output=True)
            if r.returncode != 0:
                sys.exit(f"FAIL: grf new {name}: {r.stderr.decode(errors='replace')}")
        one = traced(strace, grf, forms[:1], work)
        five = traced(strace, grf, forms, work)

        # Every call that names a form's path is its one open, read only and non-blocking.
        for name in forms:
            named = [(c, a) for c, a in five if f'"{name}"' in a and c != "execve"]
            if len(named) != 1 or named[0][0] not in ("open", "openat") or \
                    "O_NONBLOCK" not in named[0][1] or "O_RDONLY" not in named[0][1]:
                failures.append(f"{name}: calls naming it: {named}")

        extra = collections.Counter(c for c, _ in five)
        extra.subtract(collections.Counter(c for c, _ in one))
        # Memory the allocator maps is not a form's cost (a sanitizer build maps more of it
        # as the runs go); every other call is.
        extra = {c: n for c, n in extra.items() if n and c not in MEMORY_CALLS}
        opens = extra.pop("openat", 0) + extra.pop("open", 0)
        stats = extra.pop("fstat", 0) + extra.pop("newfstatat", 0) + extra.pop("statx", 0)
        want = {"open": 4, "fstat": 4, "read": 4, "close": 4}
        have = {"open": opens, "fstat": stats, "read": extra.pop("read", 0),
                "close": extra.pop("close", 0)}
        if have != want or extra:
            failures.append(f"four forms more cost {have} and {extra}, not {want}")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
