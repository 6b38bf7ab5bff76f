#!/usr/bin/env python3
"""Checks that no target of the build copies what another target is compiled with.

    usage: check-no-usage-copied.py SOURCE_DIR
Reads the project's own CMake files (CMakeLists.txt and cmake/*.cmake under SOURCE_DIR) and names
every place that reads another target's include directories, definitions or options (a
$<TARGET_PROPERTY:target,INCLUDE_DIRECTORIES> generator expression, or get_target_property of
one of them); exits 1 when there is one, 0 otherwise.

A target that needs another's headers links it and inherits what the other publishes as its
usage (its PUBLIC and INTERFACE include directories and definitions). A copy of the other's
build properties instead takes what was meant for the other's own compilation, and goes on
taking whatever is added there later. Reading a target's published usage (the INTERFACE_
properties) is not a copy of its build and is left alone.
"""
import pathlib
import re
import sys

BUILD_PROPERTIES = r"(INCLUDE_DIRECTORIES|COMPILE_DEFINITIONS|COMPILE_OPTIONS|COMPILE_FLAGS|SYSTEM_INCLUDE_DIRECTORIES)"
# $<TARGET_PROPERTY:name,PROPERTY>; the one-argument form names the consuming target's own.
GENERATOR_EXPRESSION = re.compile(r"\$<TARGET_PROPERTY:\s*[^,<>]+,\s*" + BUILD_PROPERTIES + r"\s*>")
# get_target_property(variable target PROPERTY)
COMMAND = re.compile(r"get_target_property\s*\(\s*\S+\s+\S+\s+" + BUILD_PROPERTIES + r"\s*\)", re.IGNORECASE)


def cmake_files(root):
    top = root / "CMakeLists.txt"
    return ([top] if top.is_file() else []) + sorted((root / "cmake").glob("*.cmake"))


def without_comment(line):
    """The line up to a comment: a # outside a quoted argument or a bracket."""
    quoted = False
    for i, c in enumerate(line):
        if c == '"' and (i == 0 or line[i - 1] != "\\"):
            quoted = not quoted
        elif c == "#" and not quoted:
            return line[:i]
    return line


def copies_in(path):
    found = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
        code = without_comment(line)
        if GENERATOR_EXPRESSION.search(code) or COMMAND.search(code):
            found.append((number, line.strip()))
    return found


def main():
    if len(sys.argv) != 2:
        print("usage: check-no-usage-copied.py SOURCE_DIR", file=sys.stderr)
        return 2
    root = pathlib.Path(sys.argv[1])
    files = cmake_files(root)
    if not files:
        print(f"no CMake files under {root}", file=sys.stderr)
        return 2
    copies = 0
    for path in files:
        for number, line in copies_in(path):
            print(f"{path.relative_to(root)}:{number}: copies another target's build: {line}", file=sys.stderr)
            copies += 1
    return 1 if copies else 0


if __name__ == "__main__":
    sys.exit(main())
