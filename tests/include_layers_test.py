#!/usr/bin/env python3
"""The tree's includes keep its layers: each library (and each room of data/) includes only
what lies below it, and no module (a .cc and its .h taken together) reaches itself again
through its includes.

    python3 tests/include_layers_test.py SOURCE-DIR
"""
import collections
import os
import re
import sys

# The rooms of data/: the files directly in data/ are the values and the deadline that
# every room shares; source/ and lang/ know nothing of each other; compute/ uses both;
# sql/ uses lang/ and compute/'s types; plan/ uses them all.
DATA_ROOMS = {
    "data": {"io"},
    "data/source": {"io", "data"},
    "data/lang": {"io", "data"},
    "data/compute": {"io", "data", "data/source", "data/lang"},
    "data/sql": {"io", "data", "data/lang", "data/compute"},
    "data/plan": {"io", "data", "data/source", "data/lang", "data/compute", "data/sql"},
}
ALL_DATA = set(DATA_ROOMS)

# What each folder's files may include besides their own folder's: a folder, or a single
# module of one.
ALLOWED = {
    "io": set(),
    "console": {"io"},
    "form": {"io", "console/messages"},
    "editor": {"io", "console", "form"},
    **DATA_ROOMS,
    # The chart draws the computation's least-squares lines: their struct alone, header-only.
    "chart": {"io", "data/compute/fit"},
    "vega": {"io", "chart"} | ALL_DATA,
    "grf": {"io", "console/messages", "form", "chart", "vega"} | ALL_DATA,
}
INCLUDE = re.compile(r'^#include "([\w/]+)\.h"', re.M)


def is_test(name):
    return "_test" in name or "e2e" in name


def main():
    root = sys.argv[1]
    failures = []
    graph = collections.defaultdict(set)  # a module (a .cc and its .h) to the modules it includes
    for folder, allowed in ALLOWED.items():
        for name in sorted(os.listdir(os.path.join(root, folder))):
            if not name.endswith((".h", ".cc")) or is_test(name):
                continue
            module = f"{folder}/{name.rsplit('.', 1)[0]}"
            graph.setdefault(module, set())
            with open(os.path.join(root, folder, name), encoding="utf-8") as f:
                text = f.read()
            for target in INCLUDE.findall(text):
                if target != module:
                    graph[module].add(target)
                target_folder = target.rsplit("/", 1)[0]
                if target_folder != folder and target_folder not in allowed and target not in allowed:
                    failures.append(f"{folder}/{name} includes {target}.h, outside its layers")

    def cycle_from(start):
        stack, seen = [(start, [start])], set()
        while stack:
            node, path = stack.pop()
            for nxt in sorted(graph.get(node, ())):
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
        print(f"{len(graph)} modules keep their layers, with no include cycle")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
