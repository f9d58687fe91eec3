#!/usr/bin/python3
"""Makes an OpenType face of CFF outlines with a glyph of each kind asked for, for the tests of
the faces a family falls back to. Needs python3-fonttools.

Run: /usr/bin/python3 tools/make_outline_face.py OUT.otf FAMILY [--no-space] [--truetype] CODE=KIND ...
  CODE is the character in hexadecimal, or FIRST-LAST for each character from FIRST to LAST, or
  @FILE for each character listed in the file (hexadecimal, one a line); KIND is one of
    ornate:N  a ring of N cubic curves about the em's middle, each an S swinging 1,000 units
    far       squares of 400 units at 30,000 units right and left of the origin, then one
              within the em
    box       a filled square of 600 units within the em
  --no-space leaves the blank out, as faces of symbols do.
  --truetype makes quadratic (glyf) outlines, boxes only: a CFF face names each glyph in its
  string index, which holds fewer than the 65,535 glyphs a TrueType face may have.
"""
import math
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.psCharStrings import T2CharString
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen

ADVANCE = 1000


def ornate(pen, curves):
    """A closed contour of `curves` cubic curves from point to point of a circle about (500, 350),
    each swinging 1,000 units out and in between them as an S."""
    cx, cy, r = 500, 350, 300

    def at(angle, radius):
        return (round(cx + radius * math.cos(angle)), round(cy + radius * math.sin(angle)))

    pen.moveTo(at(0, r))
    for k in range(curves):
        a0 = 2 * math.pi * k / curves
        a1 = 2 * math.pi * (k + 1) / curves
        pen.curveTo(at(a0 + (a1 - a0) / 3, r + 1000), at(a0 + 2 * (a1 - a0) / 3, r - 1000), at(a1, r))
    pen.closePath()


def far():
    """Squares at 30,000 units right and left of the origin, one after the other, then one within
    the em. The move from the first to the second is two moves, as no one step of a charstring
    reaches 59,600 units."""
    square = [400, 0, "rlineto", 0, 400, "rlineto", -400, 0, "rlineto"]
    return T2CharString(program=[ADVANCE, 29600, 0, "rmoveto"] + square +
                        [-29600, -400, "rmoveto", -30000, 0, "rmoveto"] + square +
                        [30300, -200, "rmoveto"] + square + ["endchar"])


def box():
    """A filled square of 600 units, 200 units in from the left and 100 up from the baseline."""
    return T2CharString(program=[ADVANCE, 200, 100, "rmoveto", 600, 0, "rlineto", 0, 600, "rlineto",
                                 -600, 0, "rlineto", "endchar"])


def box_glyph():
    """The box as a TrueType glyph."""
    pen = TTGlyphPen(None)
    pen.moveTo((200, 100))
    pen.lineTo((200, 700))
    pen.lineTo((800, 700))
    pen.lineTo((800, 100))
    pen.closePath()
    return pen.glyph()


def empty_glyph():
    return TTGlyphPen(None).glyph()


def codes(asked):
    """The characters CODE, FIRST-LAST or @FILE stands for."""
    if asked.startswith("@"):
        with open(asked[1:]) as listed:
            return [int(line, 16) for line in listed if line.strip()]
    first, _, last = asked.partition("-")
    return list(range(int(first, 16), int(last or first, 16) + 1))


def main():
    args = [a for a in sys.argv[1:] if a not in ("--no-space", "--truetype")]
    truetype = "--truetype" in sys.argv
    if len(args) < 3:
        sys.exit(__doc__)
    out, family = args[0], args[1]
    order, cmap, strings, left = [".notdef"], {}, {".notdef": T2CharStringPen(ADVANCE, None).getCharString()}, {}
    if "--no-space" not in sys.argv:
        order.append("space")
        cmap[0x20] = "space"
        strings["space"] = T2CharStringPen(ADVANCE, None).getCharString()
    for asked in args[2:]:
        written, kind = asked.split("=")
        for code in codes(written):
            name = "g%04X" % code
            if truetype:
                if kind != "box":
                    sys.exit("a TrueType face takes boxes only")
                strings[name] = box_glyph()
            elif kind.startswith("ornate:"):
                pen = T2CharStringPen(ADVANCE, None)
                ornate(pen, int(kind.split(":")[1]))
                strings[name] = pen.getCharString()
            elif kind == "far":
                strings[name] = far()
                left[name] = -30000
            elif kind == "box":
                strings[name] = box()
            else:
                sys.exit("unknown kind " + kind)
            order.append(name)
            cmap[code] = name
    builder = FontBuilder(1000, isTTF=truetype)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap(cmap)
    ps = family.replace(" ", "") + "-Regular"
    if truetype:
        builder.setupGlyf({name: strings[name] if name.startswith("g") else empty_glyph() for name in order})
        builder.setupMaxp()
    else:
        builder.setupCFF(ps, {"FullName": family}, strings, {})
    builder.setupHorizontalMetrics({name: (ADVANCE, left.get(name, 0)) for name in order})
    builder.setupHorizontalHeader(ascent=880, descent=-120)
    builder.setupNameTable({"familyName": family, "styleName": "Regular", "psName": ps})
    builder.setupOS2(sTypoAscender=880, sTypoDescender=-120, usWinAscent=880, usWinDescent=120)
    # Glyph names past 32,767 do not fit the names' table: a TrueType face keeps none.
    builder.setupPost(keepGlyphNames=not truetype)
    builder.save(out)


main()
