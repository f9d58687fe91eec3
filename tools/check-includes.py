#!/usr/bin/env python3
"""Fails when an include is spelt other than from the top folder, or runs against the layers.

Every include of the project's own headers names its folder from the top ("report/core/QRBands.h")
or, for a header beside the including file, its bare name ("QRBands.h"). Refused, in every source
of the checkout: a relative climb ("../preview/QRPreview.h"), a folder named from the including
file's own ("preview/QRPreview.h" from report/), and angle brackets around a header of the
project (<report/preview/QRPreview.h>), which the include roots would let through.

Inside a library made of layers (LAYERS in ledgrin_library), a folder includes only itself and
the layers listed before it; the library's own folder, where it holds sources, lies below them
all. Between libraries the build itself holds the order: each target's include path links only
its own folders and those of the libraries it links (cmake/Ledgrin.cmake), so an include of any
other folder does not compile. The layers of one library share its include path, so only this
check tells them apart. The layers are read from the top CMakeLists.txt, so this check and the
build agree. A path is judged as the compiler reads it: "report/./preview/X.h" and
"report//preview/X.h" name report/preview.

Usage: python3 tools/check-includes.py [top folder]   (exit 0: in order, 1: against it)
"""
import os
import posixpath
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*(["<])([^">]+)[">]')
LIBRARY = re.compile(r"\bledgrin_library\s*\(([^)]*)\)", re.S)
KEYWORDS = {"QT_GUI", "QT_WIDGETS", "SUBFOLDERS", "LAYERS", "PUBLIC", "PRIVATE", "UNITY_EXCLUDE"}


def layered_libraries(top):
    """[(library folder, [layer folder, ...] bottom up)] for every library made of layers."""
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
            libraries.append((args[1], layers))
    return libraries


def source_files(top):
    """The checkout's sources, relative to the top; build folders and hidden ones left out."""
    for folder, subfolders, files in os.walk(top):
        subfolders[:] = sorted(
            d for d in subfolders
            if not d.startswith((".", "build")) and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt")))
        for file in sorted(files):
            if file.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(folder, file), top).replace(os.sep, "/")


def includes(top, source):
    """(line number, bracket, path as written, path as the compiler reads it) of each include of a
    source: "report/./preview/X.h" and "report//preview/X.h" name report/preview/X.h."""
    with open(os.path.join(top, source), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            match = INCLUDE.match(line)
            if match:
                written = match.group(2)
                read = written if ".." in written.split("/") else posixpath.normpath(written)
                yield number, match.group(1), written, read


def project_folders(top):
    """The top folders that hold the project's code."""
    return {d for d in os.listdir(top) if os.path.isdir(os.path.join(top, d)) and not d.startswith((".", "build"))}


def spelling_fault(top, folders, source, bracket, path):
    """Why an include is spelt against the rule, or None."""
    here = os.path.dirname(source)
    if ".." in path.split("/"):
        return "climbs out of its folder: name the folder from the top"
    if bracket == "<":
        if path.split("/")[0] in folders or os.path.exists(os.path.join(top, here, path)):
            return "puts a header of the project in angle brackets: use quotes"
        return None
    if "/" in path and not os.path.exists(os.path.join(top, path)) and os.path.exists(os.path.join(top, here, path)):
        return "names its folder from the including file's: name it from the top"
    return None


def where(source, path):
    """The folder, from the top, of the file a well-spelt quoted include names."""
    folder = os.path.dirname(path) if "/" in path else os.path.dirname(source)
    return folder + "/"


def main():
    top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    folders = project_folders(top)
    sources = list(source_files(top))
    wrong = []
    for source in sources:
        for number, bracket, written, path in includes(top, source):
            fault = spelling_fault(top, folders, source, bracket, path)
            if fault:
                wrong.append(f"{source}:{number}: {bracket}{written}{'>' if bracket == '<' else chr(34)} {fault}")
    for library, layers in layered_libraries(top):
        # The library's own folder, where it holds sources, is the bottom layer.
        levels = [library] + layers
        for level, folder in enumerate(levels):
            above = levels[level + 1:]
            for source in sources:
                if os.path.dirname(source) != folder:
                    continue
                for number, bracket, written, path in includes(top, source):
                    if bracket == '"' and any(where(source, path).startswith(higher + "/") for higher in above):
                        wrong.append(f"{source}:{number}: {folder}/ may not include \"{written}\"")
    for line in wrong:
        print(f"error: {line}")
    if wrong:
        print(f"error: {len(wrong)} includes spelt against the rule or against the layers (see report/README.md)")
        return 1
    print("includes: in order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
