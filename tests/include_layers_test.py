#!/usr/bin/env python3
"""The tree's includes keep its layers: each library includes only the libraries below it,
no header reaches itself again through its includes, and no command file of grf (a .h and
its .cc taken together) does either.

    python3 tests/include_layers_test.py SOURCE-DIR
"""
import collections
import os
import re
import sys

# What each library's files may include besides their own folder's.
ALLOWED = {
    "io": set(),
    "console": {"io"},
    "form": {"io", "console/messages"},
    "editor": {"io", "console", "form"},
    "data": {"io"},
    "chart": {"io"},
    "vega": {"io", "data", "chart"},
    "grf": {"io", "console/messages", "form", "editor/new_form_guard", "data", "chart",
            "vega"},
}
INCLUDE = re.compile(r'^#include "(\w+)/(\w+)\.h"', re.M)


def main():
    root = sys.argv[1]
    failures = []
    graph = collections.defaultdict(set)  # a file, by its name without .h, to its includes
    for folder, allowed in ALLOWED.items():
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if not name.endswith((".h", ".cc")) or "_test" in name or "e2e" in name:
                continue
            # Headers are nodes of their own; grf's files count with their .cc too.
            module = f"{folder}/{name.rsplit('.', 1)[0]}"
            if folder != "grf" and name.endswith(".cc"):
                module += ".cc"
            with open(os.path.join(root, folder, name), encoding="utf-8") as f:
                text = f.read()
            for lib, base in INCLUDE.findall(text):
                target = f"{lib}/{base}"
                if target != module:
                    graph[module].add(target)
                if lib != folder and lib not in allowed and target not in allowed:
                    failures.append(f"{folder}/{name} includes {target}.h, outside its layers")

    def cycle_from(start):
        stack, seen = [(start, [start])], set()
        while stack:
            node, path = stack.pop()
            for nxt in graph[node]:
                if nxt == start:
                    return path + [start]
                if nxt not in seen:
                    seen.add(nxt)
                    stack.append((nxt, path + [nxt]))
        return None

    reported = set()
    for module in sorted(graph):
        cycle = cycle_from(module)
        if cycle and frozenset(cycle) not in reported:
            reported.add(frozenset(cycle))
            failures.append("an include cycle: " + " -> ".join(cycle))
    for f in failures:
        print("FAIL:", f)
    if not failures:
        print(f"{len(graph)} files keep their layers, with no include cycle")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
