#!/usr/bin/env python3
"""Fails when an include runs against the layers: a library's file may include its own folder and
the folders of the libraries it links (through their public links, as the build passes include
paths on), and inside a library made of layers (LAYERS in ledgrin_library) a folder includes only
itself and the layers listed before it.

The libraries, their folders and their links are read from the CMake files, so this check and the
build agree. An include without a folder means the including file's own folder; one that does not
name a file there cannot be placed and is reported, without failing.

Usage: python3 tools/check-includes.py [-v] [top folder]   (exit 0: in order, 1: against it; -v
lists the includes that cannot be placed)
"""
import os
import re
import sys

# The CMake files that make the libraries and programs (tests, benchmarks and fuzz targets sit
# above everything and are not checked).
CMAKE_FILES = ["CMakeLists.txt", "forms/CMakeLists.txt", "app/CMakeLists.txt"]
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
COMMAND = re.compile(r"\b(ledgrin_library|add_library|add_executable|target_link_libraries|set)\s*\(", re.S)
LINK_SCOPES = {"PUBLIC", "PRIVATE", "INTERFACE"}
LIBRARY_KEYWORDS = {"QT_GUI", "QT_WIDGETS", "SUBFOLDERS", "LAYERS", "PUBLIC", "PRIVATE", "UNITY_EXCLUDE"}


def commands(text):
    """(name, arguments) of every command this check reads, comments removed."""
    text = re.sub(r"#[^\n]*", "", text)
    for match in COMMAND.finditer(text):
        depth, i = 1, match.end()
        while depth and i < len(text):
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        yield match.group(1), text[match.end():i - 1].split()


class Target:
    def __init__(self, name):
        self.name = name
        self.public = set()   # targets whose include paths pass on to whoever links this one
        self.private = set()
        self.layers = []      # folders bottom up, when the target is made of layers


def read_targets(top):
    targets = {}
    owner = {}  # folder -> names of the targets whose sources it holds
    for cmake in CMAKE_FILES:
        here = os.path.dirname(cmake)
        variables = {}
        with open(os.path.join(top, cmake), encoding="utf-8") as f:
            text = f.read()
        for name, args in commands(text):
            if name == "set":
                if args:
                    variables[args[0]] = args[1:]
                continue
            # A variable stands for the list it was set to here (others, such as CMake's own, for nothing).
            args = [a for arg in args for a in (variables.get(arg[2:-1], []) if arg.startswith("${") else [arg])]
            if not args or "IMPORTED" in args:
                continue
            target = targets.setdefault(args[0], Target(args[0]))
            if name == "ledgrin_library":
                folder = args[1]
                owner.setdefault(folder, set()).add(target.name)
                section, scope = None, None
                for arg in args[2:]:
                    if arg in LIBRARY_KEYWORDS:
                        section = arg
                    elif section in ("SUBFOLDERS", "LAYERS"):
                        owner.setdefault(f"{folder}/{arg}", set()).add(target.name)
                        if section == "LAYERS":
                            target.layers.append(f"{folder}/{arg}")
                    elif section == "PUBLIC":
                        target.public.add(arg)
                    elif section == "PRIVATE":
                        target.private.add(arg)
            elif name in ("add_library", "add_executable"):
                folders = {os.path.normpath(os.path.join(here, os.path.dirname(a)))
                           for a in args[1:] if a.endswith((".cpp", ".c"))}
                for folder in folders or {os.path.normpath(here)}:
                    owner.setdefault(folder, set()).add(target.name)
            elif name == "target_link_libraries":
                scope = "PRIVATE"
                for arg in args[1:]:
                    if arg in LINK_SCOPES:
                        scope = arg
                    else:
                        (target.private if scope == "PRIVATE" else target.public).add(arg)
    return targets, owner


def reachable(targets, name):
    """The targets whose headers `name` may include: itself, what it links, and on through public links."""
    seen = {name}
    direct = targets[name].public | targets[name].private
    stack = [d for d in direct if d in targets]
    while stack:
        t = stack.pop()
        if t in seen:
            continue
        seen.add(t)
        stack.extend(d for d in targets[t].public if d in targets)
    return seen


def main():
    args = sys.argv[1:]
    verbose = "-v" in args
    args = [a for a in args if a != "-v"]
    top = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    targets, owner = read_targets(top)
    may_use = {t: reachable(targets, t) for t in targets}
    layer_of = {}
    for target in targets.values():
        for level, folder in enumerate(target.layers):
            layer_of[folder] = (target.name, level)

    def allowed(source_folder, header_folder):
        if source_folder == header_folder:
            return True
        if header_folder not in owner:
            return False
        for t in owner[source_folder]:
            for h in owner[header_folder]:
                if h == t:
                    below = layer_of.get(source_folder), layer_of.get(header_folder)
                    # Inside a library of layers: only the layers below, and the library's own top folder.
                    if None in below or below[1][1] < below[0][1]:
                        return True
                elif h in may_use[t]:
                    return True
        return False

    wrong, unplaced = [], []
    for folder in sorted(owner):
        path = os.path.join(top, folder)
        if not os.path.isdir(path):
            continue
        for file in sorted(os.listdir(path)):
            if not file.endswith(SOURCE_SUFFIXES):
                continue
            with open(os.path.join(path, file), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    name = match.group(1)
                    where = f"{folder}/{file}:{number}"
                    if "/" not in name:
                        if not os.path.isfile(os.path.join(path, name)):
                            unplaced.append(f"{where}: \"{name}\" is not in {folder}/")
                        continue
                    header_folder = os.path.dirname(os.path.normpath(name))
                    if not os.path.isfile(os.path.join(top, name)):
                        unplaced.append(f"{where}: \"{name}\" is not a file of the project")
                    elif not allowed(folder, header_folder):
                        wrong.append(f"{where}: {folder}/ may not include \"{name}\"")
    for line in unplaced if verbose else []:
        print(f"note: {line}")
    if unplaced:
        print(f"note: {len(unplaced)} includes without a folder name no file of the including file's folder"
              + ("" if verbose else " (-v lists them)"))
    for line in wrong:
        print(f"error: {line}")
    if wrong:
        print(f"error: {len(wrong)} includes run against the layers (see docs/architecture.md and report/README.md)")
        return 1
    print("includes: in order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
