#!/usr/bin/python3
"""Makes a colour face as colour emoji faces are: a red picture for each character asked for and
no outlines, for the tests of what the page and the PDF make of such a face. Needs
python3-fonttools.

Run: /usr/bin/python3 tools/make_colour_face.py OUT.ttf FAMILY CODE ...
  CODE is the character in hexadecimal.
"""
import struct
import sys
import zlib

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables.sbixGlyph import Glyph
from fontTools.ttLib.tables.sbixStrike import Strike

SIDE = 64  # pixels of each picture


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def red_square():
    rows = (b"\x00" + b"\xff\x00\x00\xff" * SIDE) * SIDE
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIDE, SIDE, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def main():
    out, family, codes = sys.argv[1], sys.argv[2], [int(c, 16) for c in sys.argv[3:]]
    names = [".notdef"] + ["u%X" % c for c in codes]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    fb.setupCharacterMap({c: "u%X" % c for c in codes})
    fb.setupGlyf({n: TTGlyphPen(None).glyph() for n in names})
    fb.setupHorizontalMetrics({n: (1000, 0) for n in names})
    fb.setupHorizontalHeader(ascent=880, descent=-120)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=880, sTypoDescender=-120, usWinAscent=880, usWinDescent=120)
    fb.setupPost()
    sbix = newTable("sbix")
    strike = Strike(ppem=SIDE, resolution=72)
    picture = red_square()
    for name in names[1:]:
        strike.glyphs[name] = Glyph(glyphName=name, graphicType="png ", originOffsetX=0, originOffsetY=0,
                                    imageData=picture)
    sbix.strikes[SIDE] = strike
    fb.font["sbix"] = sbix
    fb.save(out)


if __name__ == "__main__":
    main()
