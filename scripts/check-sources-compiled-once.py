#!/usr/bin/env python3
"""Checks that each of the project's own sources is compiled into one target only.

    usage: check-sources-compiled-once.py COMPILE_COMMANDS_JSON SOURCE_DIR
Reads the build's compilation database (CMake's compile_commands.json) and names every file
under SOURCE_DIR that more than one target compiles, with the targets; exits 1 when there is
one, 0 otherwise.
"""
import collections
import json
import os
import re
import sys

TARGET = re.compile(r"CMakeFiles/([^/]+)\.dir/")


def main():
    if len(sys.argv) != 3:
        print("usage: check-sources-compiled-once.py COMPILE_COMMANDS_JSON SOURCE_DIR", file=sys.stderr)
        return 2
    database, source = sys.argv[1], os.path.realpath(sys.argv[2])
    with open(database, encoding="utf-8") as f:
        entries = json.load(f)
    targets = collections.defaultdict(set)
    for entry in entries:
        path = os.path.realpath(os.path.join(entry.get("directory", ""), entry["file"]))
        if not path.startswith(source + os.sep):
            continue
        found = TARGET.search(entry.get("output") or entry.get("command", ""))
        targets[os.path.relpath(path, source)].add(found.group(1) if found else "?")
    twice = {path: names for path, names in targets.items() if len(names) > 1}
    for path, names in sorted(twice.items()):
        print(f"{path} is compiled into {len(names)} targets: {', '.join(sorted(names))}", file=sys.stderr)
    return 1 if twice else 0


if __name__ == "__main__":
    sys.exit(main())
