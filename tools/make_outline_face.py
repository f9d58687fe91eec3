#!/usr/bin/python3
"""Makes an OpenType face of CFF outlines with a glyph of each kind asked for, for the tests of
the faces a family falls back to. Needs python3-fonttools.

Run: /usr/bin/python3 tools/make_outline_face.py OUT.otf FAMILY CODE=KIND ...
  CODE is the character in hexadecimal; KIND is one of
    ornate:N  a ring of N cubic curves about the em's middle, each an S swinging 1,000 units
    far       squares of 400 units at 30,000 units right and left of the origin, then one
              within the em
"""
import math
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.misc.psCharStrings import T2CharString
from fontTools.pens.t2CharStringPen import T2CharStringPen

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


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    out, family = sys.argv[1], sys.argv[2]
    order, cmap, strings, left = [".notdef", "space"], {0x20: "space"}, {}, {}
    for name in order:
        strings[name] = T2CharStringPen(ADVANCE, None).getCharString()
    for asked in sys.argv[3:]:
        code, kind = asked.split("=")
        name = "g" + code.upper()
        if kind.startswith("ornate:"):
            pen = T2CharStringPen(ADVANCE, None)
            ornate(pen, int(kind.split(":")[1]))
            strings[name] = pen.getCharString()
        elif kind == "far":
            strings[name] = far()
            left[name] = -30000
        else:
            sys.exit("unknown kind " + kind)
        order.append(name)
        cmap[int(code, 16)] = name
    builder = FontBuilder(1000, isTTF=False)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap(cmap)
    ps = family.replace(" ", "") + "-Regular"
    builder.setupCFF(ps, {"FullName": family}, strings, {})
    builder.setupHorizontalMetrics({name: (ADVANCE, left.get(name, 0)) for name in order})
    builder.setupHorizontalHeader(ascent=880, descent=-120)
    builder.setupNameTable({"familyName": family, "styleName": "Regular", "psName": ps})
    builder.setupOS2(sTypoAscender=880, sTypoDescender=-120, usWinAscent=880, usWinDescent=120)
    builder.setupPost()
    builder.save(out)


main()
