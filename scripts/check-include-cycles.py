#!/usr/bin/env python3
"""Checks that no two units of the source include each other, directly or through others.

A unit is a header and its source file together (analysis/PitchDetector.h and .cpp); unit A
depends on unit B where either file of A includes B's header with quotes. A cycle among units
means neither can be understood, tested or moved without the other.

    usage: check-include-cycles.py SOURCE_DIR
Prints each cycle found and exits 1; exits 0 when there is none.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)

# The framework's plug-in processor makes its own editor, which shows the processor: that
# pair knows each other by design.
BY_DESIGN = [{"PluginEditor", "PluginProcessor"}]


def units_of(root):
    graph = {}
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        unit = path.relative_to(root).with_suffix("").as_posix()
        edges = graph.setdefault(unit, set())
        for included in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            target = pathlib.PurePosixPath(included).with_suffix("").as_posix()
            if target != unit and (root / included).is_file():
                edges.add(target)
    return graph


def cycles_in(graph):
    """Each strongly connected set of two or more units (Tarjan's algorithm)."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = [0]

    def visit(unit):
        index[unit] = low[unit] = counter[0]
        counter[0] += 1
        stack.append(unit)
        on_stack.add(unit)
        for other in sorted(graph.get(unit, ())):
            if other not in index:
                visit(other)
                low[unit] = min(low[unit], low[other])
            elif other in on_stack:
                low[unit] = min(low[unit], index[other])
        if low[unit] == index[unit]:
            members = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                members.append(member)
                if member == unit:
                    break
            if len(members) > 1:
                found.append(sorted(members))

    sys.setrecursionlimit(10000)
    for unit in sorted(graph):
        if unit not in index:
            visit(unit)
    return found


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-2].strip(), file=sys.stderr)
        return 2
    cycles = [c for c in cycles_in(units_of(pathlib.Path(sys.argv[1]))) if set(c) not in BY_DESIGN]
    for members in cycles:
        print("units that include each other: " + ", ".join(members), file=sys.stderr)
    return 1 if cycles else 0


if __name__ == "__main__":
    sys.exit(main())
