#!/usr/bin/env python3
"""Fails when an include runs against the engine's layers: inside a library made of layers
(LAYERS in ledgrin_library), a folder includes only itself and the layers listed before it.

Between libraries the build itself holds the order: each target's include path links only its own
folders and those of the libraries it links (cmake/Ledgrin.cmake), so an include of any other
folder does not compile. The layers of one library share its include path, so only this check
tells them apart. The layers are read from the top CMakeLists.txt, so this check and the build
agree.

Usage: python3 tools/check-includes.py [top folder]   (exit 0: in order, 1: against it)
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LIBRARY = re.compile(r"\bledgrin_library\s*\(([^)]*)\)", re.S)
KEYWORDS = {"QT_GUI", "QT_WIDGETS", "SUBFOLDERS", "LAYERS", "PUBLIC", "PRIVATE", "UNITY_EXCLUDE"}


def layered_libraries(top):
    """[[folder, ...] bottom up] for every library made of layers."""
    with open(os.path.join(top, "CMakeLists.txt"), encoding="utf-8") as f:
        text = re.sub(r"#[^\n]*", "", f.read())
    libraries = []
    for match in LIBRARY.finditer(text):
        args = match.group(1).split()
        layers, section = [], None
        for arg in args[2:]:
            if arg in KEYWORDS:
                section = arg
            elif section == "LAYERS":
                layers.append(f"{args[1]}/{arg}")
        if layers:
            libraries.append(layers)
    return libraries


def main():
    top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    wrong = []
    for layers in layered_libraries(top):
        for level, folder in enumerate(layers):
            above = layers[level + 1:]
            path = os.path.join(top, folder)
            for file in sorted(os.listdir(path)):
                if not file.endswith(SOURCE_SUFFIXES):
                    continue
                with open(os.path.join(path, file), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        match = INCLUDE.match(line)
                        where = os.path.dirname(os.path.normpath(match.group(1))) + "/" if match else ""
                        if any(where.startswith(higher + "/") for higher in above):
                            wrong.append(f"{folder}/{file}:{number}: {folder}/ may not include \"{match.group(1)}\"")
    for line in wrong:
        print(f"error: {line}")
    if wrong:
        print(f"error: {len(wrong)} includes run against the layers (see report/README.md)")
        return 1
    print("includes: in order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
