#!/usr/bin/python3
"""Joins TrueType fonts into one font collection (.ttc), for the tests of the PDF writer's
collection cutting. Needs python3-fonttools.

Run: /usr/bin/python3 tools/make_font_collection.py OUT.ttc FONT1.ttf FONT2.ttf ...
"""
import sys

from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection

if len(sys.argv) < 4:
    sys.exit(__doc__)
collection = TTCollection()
collection.fonts = [TTFont(path, lazy=False) for path in sys.argv[2:]]
collection.save(sys.argv[1], shareTables=False)
