#!/usr/bin/env python3
"""Writes the page-build fuzz target's seeds into fuzz/corpus/page_build/: one input per paper
and kind whose page objects a document fixture (tests/fixtures/lgd/*.lgd) describes, in the
target's input format (see fuzz_page_build.cpp), plus an empty page of each kind.

    python3 fuzz/make-page-build-seeds.py      (needs cabextract)

Names, paper sizes, kinds, zoom steps and object types are read from model/Catalogue.cpp, so
the indexes stay those of the program. The many-rows input in that folder is kept as it is."""
import pathlib
import re
import struct
import subprocess

top = pathlib.Path(__file__).resolve().parent.parent
out = top / "fuzz" / "corpus" / "page_build"
catalogue = (top / "model" / "Catalogue.cpp").read_text(encoding="utf-8")


def table(name, pattern):
    """The names of one catalogue table, in row order."""
    body = catalogue.split(name, 1)[1].split("};", 1)[0]
    return re.findall(pattern, body)


compos = table("CompoDefs[CompoDefCount]", r'\{\d+, QStringLiteral\("(\w+)"\)')
papers = table("PaperDefs[PaperDefCount]", r'\{\d+, QStringLiteral\("(\w+)"\)')
kinds = table("KindDefs[KindDefCount]", r'\{kind\w+, QStringLiteral\("(\w+)"\)')
types = table("CompoTypeDefs[CompoTypeDefCount]", r'\{ot\w+, QStringLiteral\("(\w+)"\)')
zooms = table("ZoomDefs[ZoomDefCount]", r'\{\d+, QStringLiteral\("(\w+)"\)')


def number(text):
    """The leading number of a stored value, 0 when there is none (as the file reader reads it)."""
    m = re.match(r"\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?", text or "")
    return float(m.group(0)) if m else 0.0


def selector(name):
    """The target's name selector for a record name."""
    if name in compos:
        return compos.index(name)
    m = re.fullmatch(r"D_00_(\d\d)", name)
    if m:
        return len(compos) + int(m.group(1))
    return 255


def record(name, keys):
    type_index = types.index(keys["TYPE"]) if keys.get("TYPE") in types else 0
    flags = (number(keys.get("VISIBLE", "1")) != 0) | (number(keys.get("BORDER")) != 0) << 1
    flags |= (number(keys.get("FIGURE_LINE")) != 0) << 2 | (int(number(keys.get("ALIGNMENT"))) & 0x0F) << 4
    order = max(-128, min(127, int(number(keys.get("ZORDER")))))
    box = [number(keys.get(k)) for k in ("LEFT", "TOP", "WIDTH", "HEIGHT")]
    # The row field also scales the font size, so it stays 0: two rows and the smallest font.
    columns = int(number(keys.get("COLNUM") if type_index == types.index("GRID") else keys.get("FIGURES")))
    return struct.pack("<BBBb4fhh", selector(name), type_index, flags, order, *box, 0, columns)


def ini_of(path):
    text = subprocess.run(["cabextract", "-q", "-p", "-F", "TEMP_LGD.ini", str(path)], capture_output=True).stdout
    sections, current = {}, None
    for line in text.decode("cp932", errors="replace").splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            current = sections.setdefault(line[1:-1], {})
        elif current is not None and "=" in line:
            key, value = line.split("=", 1)
            current.setdefault(key.strip().upper(), value.strip())
    return sections


def main():
    out.mkdir(parents=True, exist_ok=True)
    for kind in range(len(kinds)):
        (out / f"empty-page-{kinds[kind].lower()}").write_bytes(bytes([papers.index("A4P"), zooms.index("Z100"), kind]))
    for path in sorted((top / "tests" / "fixtures" / "lgd").glob("*.lgd")):
        sections = ini_of(path)
        setting = sections.get("SETTING", {})
        zoom = zooms.index(setting["ZOOM"]) if setting.get("ZOOM") in zooms else zooms.index("Z60")
        default_kind = setting.get("DOCKIND") if setting.get("DOCKIND") in kinds else kinds[0]
        pages = {}
        for section, keys in sections.items():
            parts = section.split("-")
            if parts[0] not in papers or len(parts) < 2:
                continue
            # Files without kinds in their section names hold one layout for the kind they show.
            kind, name = (parts[1], "-".join(parts[2:])) if parts[1] in kinds else (default_kind, "-".join(parts[1:]))
            if name and name != "DOCDATA":
                pages.setdefault((parts[0], kind), []).append(record(name, keys))
        for (paper, kind), records in sorted(pages.items()):
            head = bytes([papers.index(paper), zoom, kinds.index(kind)])
            (out / f"{path.stem}-{paper.lower()}-{kind.lower()}").write_bytes(head + b"".join(records))


if __name__ == "__main__":
    main()
