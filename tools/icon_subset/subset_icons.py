#!/usr/bin/env python3
"""Cuts an icon font down to the icons the client names.

An icon is a code point of the font, written in the sources as a hexadecimal literal (0xEA7A).
The client shows no icon it does not name, so every other glyph stays out of the resources: the
whole font is 2 MB, and the glyphs the icons read are scattered over it, so most of it ended up
resident.

    subset_icons.py --font IN.ttf --out OUT.ttf --sources DIR [DIR ...]
"""

import argparse
import logging
import os
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

CODE_POINT = re.compile(r"\b0[xX]([0-9A-Fa-f]{4,5})\b")
EXTENSIONS = (".qml", ".js", ".mjs", ".cpp", ".h")


def named_code_points(folders):
    found = set()
    for folder in folders:
        for directory, _, files in os.walk(folder):
            for name in files:
                if name.endswith(EXTENSIONS):
                    with open(os.path.join(directory, name), encoding="utf-8", errors="replace") as source:
                        found.update(int(match, 16) for match in CODE_POINT.findall(source.read()))
    # Any hexadecimal literal counts: the font keeps those it has a glyph for. Its icons are
    # mostly in the private use area, but some of the filled ones lie outside it (U+1009F).
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--font", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--sources", required=True, nargs="+")
    arguments = parser.parse_args()

    # The fonts' own small flaws (padding in a table) are not ours to report at every build.
    logging.getLogger("fontTools").setLevel(logging.ERROR)
    wanted = named_code_points(arguments.sources)
    # The glyphs' stored boxes start at 0 like their left side bearings, while their outlines sit
    # further in; recomputed boxes would differ from the bearings, and the rasteriser would then
    # move every icon by the difference. Kept as they are, each icon sits where it always did.
    font = TTFont(arguments.font, recalcBBoxes=False)
    present = wanted & set(font.getBestCmap())
    options = subset.Options()
    options.layout_features = []
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.recalc_bounds = False
    options.drop_tables += ["GSUB", "GPOS"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(present))
    subsetter.subset(font)
    os.makedirs(os.path.dirname(os.path.abspath(arguments.out)), exist_ok=True)
    font.save(arguments.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
