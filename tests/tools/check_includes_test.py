#!/usr/bin/env python3
"""The include check refuses every spelling that gets past the include roots, and the layers.

Each case plants one include in a small tree of two layered folders and a program folder, and
runs tools/check-includes.py on it; the checkout itself must pass. Run by ctest.
"""
import os
import subprocess
import sys
import tempfile

TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(TOP, "tools", "check-includes.py")

TREE = {
    "CMakeLists.txt": "ledgrin_library(ledgrin_report report LAYERS device preview PUBLIC Qt6::Core)\n"
                      "ledgrin_library(ledgrin_export report/export LAYERS text register PUBLIC ledgrin_report)\n",
    "report/device/QRPrinter.h": "#pragma once\n",
    "report/preview/QRPreview.h": '#pragma once\n#include "report/device/QRPrinter.h"\n',
    "report/export/QRExportSettings.h": "#pragma once\n",
    "report/export/text/QRTextFilter.h": '#pragma once\n#include "report/export/QRExportSettings.h"\n',
    "report/export/register/QRExportClasses.cpp": '#include "report/export/text/QRTextFilter.h"\n',
    "app/Main.cpp": '#include "report/preview/QRPreview.h"\n#include "Main.h"\n#include <QString>\n',
    "app/Main.h": "#pragma once\n",
}

# (what is planted, file, include line, the check passes)
CASES = [
    ("the tree as it is", None, None, True),
    ("a relative climb", "report/preview/QRPreview.cpp", '#include "../device/QRPrinter.h"', False),
    ("a climb that lands back in the folder", "app/Other.cpp", '#include "../app/Main.h"', False),
    ("angle brackets around a header of the project", "app/Other.cpp", "#include <report/preview/QRPreview.h>", False),
    ("angle brackets around a header beside the file", "app/Other.cpp", "#include <Main.h>", False),
    ("a folder named from the including file's", "report/export/Settings.cpp", '#include "text/QRTextFilter.h"', False),
    ("a lower layer including a higher one", "report/device/QRPrinter.cpp", '#include "report/preview/QRPreview.h"', False),
    ("a higher layer spelt with a dot", "report/device/QRPrinter.cpp", '#include "report/./preview/QRPreview.h"', False),
    ("a higher layer spelt with a double slash", "report/device/QRPrinter.cpp", '#include "report//preview/QRPreview.h"', False),
    ("a library's own folder including its layers", "report/export/QRExportSettings.cpp",
     '#include "report/export/text/QRTextFilter.h"', False),
    ("a filter including the registration above it", "report/export/text/QRTextFilter.cpp",
     '#include "report/export/register/QRExportClasses.h"', False),
    ("a system header in angle brackets", "app/Other.cpp", "#include <vector>", True),
    ("a header of the same folder by its bare name", "report/preview/QRPreview.cpp", '#include "QRPreview.h"', True),
]


def run(top):
    return subprocess.run([sys.executable, CHECK, top], capture_output=True, text=True)


def main():
    failures = []
    checkout = run(TOP)
    if checkout.returncode != 0:
        failures.append(f"the checkout: {checkout.stdout}")
    for name, file, line, passes in CASES:
        with tempfile.TemporaryDirectory() as top:
            tree = dict(TREE)
            if file:
                tree[file] = tree.get(file, "") + line + "\n"
            for path, text in tree.items():
                os.makedirs(os.path.dirname(os.path.join(top, path)), exist_ok=True)
                with open(os.path.join(top, path), "w", encoding="utf-8") as f:
                    f.write(text)
            result = run(top)
            if (result.returncode == 0) != passes:
                failures.append(f"{name}: exit {result.returncode}\n{result.stdout}")
            elif not passes and file not in result.stdout:
                failures.append(f"{name}: the fault is not named at {file}\n{result.stdout}")
    for failure in failures:
        print(f"FAILED {failure}")
    print(f"{len(CASES) + 1 - len(failures)} of {len(CASES) + 1} cases hold")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
