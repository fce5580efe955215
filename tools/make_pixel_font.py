#!/usr/bin/python3
"""Builds resources/FusionPixel12.ttf, the editor's 12-pixel font.

The glyphs are the 12-pixel bitmaps of WenQuanYi Bitmap Song (Debian package xfonts-wqy,
wenquanyi_9pt.pcf), turned into TrueType outlines: every glyph is the union of its square
pixels, traced into closed contours that never overlap. One pixel is 100 font units, the
em is 1200 units, ascender 1000 and descender -200, so a JUCE Font of height 12 (JUCE's
height is ascent plus descent) draws one font pixel per screen pixel.

Only the characters of tools/pixel_font_texts.txt, the printable ASCII characters and a
few marks are kept.

Needs pcf2bdf and python3-fonttools. Run from anywhere:
    /usr/bin/python3 tools/make_pixel_font.py [--source FILE.pcf[.gz]] [--output FILE.ttf]
"""

import argparse
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_SOURCE = "/usr/share/fonts/X11/misc/wenquanyi_9pt.pcf"
DEFAULT_OUTPUT = os.path.join(ROOT, "resources", "FusionPixel12.ttf")
TEXTS_FILE = os.path.join(ROOT, "tools", "pixel_font_texts.txt")

UNITS_PER_PIXEL = 100
UNITS_PER_EM = 1200
ASCENDER = 1000
DESCENDER = -200

# Marks kept beyond the editor's texts: middle dot, curly quotes, circles and the common
# Chinese and full-width punctuation, so that small wording changes keep working.
EXTRA_MARKS = "·‘’“”○●、。，：；！？（）《》「」…—～"

FAMILY = "WQY Bitmap Song 12px Outline"
STYLE = "Regular"
POSTSCRIPT_NAME = "WQYBitmapSong12pxOutline-Regular"
COPYRIGHT = "Copyright (C) 2004-2007, WenQuanYi's Board of Trustees and Qianqian Fang"
DESCRIPTION = ("Outline conversion of the 12-pixel WenQuanYi Bitmap Song "
               "(Debian xfonts-wqy 1.0.0~rc1, wenquanyi_9pt.pcf): each glyph is the union of its "
               "square pixels, 100 units a pixel. Subset to the characters of the "
               "Zorvaplex editor.")
LICENSE = ("GNU General Public License version 2 with font embedding exception; "
           "see FusionPixel12-LICENSE.txt.")


def wanted_characters():
    chars = {chr(c) for c in range(0x20, 0x7F)}
    chars.update(EXTRA_MARKS)
    with open(TEXTS_FILE, encoding="utf-8") as f:
        for line in f:
            if not line.startswith("#"):
                chars.update(line.rstrip("\n"))
    return sorted(chars)


def pcf_to_bdf(source, workdir):
    pcf = source
    if source.endswith(".gz"):
        pcf = os.path.join(workdir, "source.pcf")
        with gzip.open(source, "rb") as src, open(pcf, "wb") as dst:
            shutil.copyfileobj(src, dst)
    bdf = os.path.join(workdir, "source.bdf")
    subprocess.run(["pcf2bdf", "-o", bdf, pcf], check=True)
    return bdf


def read_bdf(path, codepoints):
    """Returns {codepoint: (advance, set of filled (x, y) pixels, y up from the baseline)}."""
    glyphs = {}
    with open(path, encoding="latin-1") as f:
        lines = iter(f.read().splitlines())
    for line in lines:
        if not line.startswith("STARTCHAR"):
            continue
        encoding = advance = None
        bbx = None
        for line in lines:
            key, _, rest = line.partition(" ")
            if key == "ENCODING":
                encoding = int(rest.split()[0])
            elif key == "DWIDTH":
                advance = int(rest.split()[0])
            elif key == "BBX":
                bbx = [int(v) for v in rest.split()]
            elif key == "BITMAP":
                break
        rows = []
        for line in lines:
            if line == "ENDCHAR":
                break
            rows.append(line)
        if encoding not in codepoints:
            continue
        width, height, xoff, yoff = bbx
        pixels = set()
        for r, row in enumerate(rows):
            bits = int(row, 16)
            nbits = len(row) * 4
            for c in range(width):
                if bits >> (nbits - 1 - c) & 1:
                    pixels.add((xoff + c, yoff + height - 1 - r))
        glyphs[encoding] = (advance, pixels)
    return glyphs


def trace_contours(pixels):
    """Traces the union of unit squares into closed contours of corner points.

    Outer contours run clockwise and holes counter-clockwise (y up), as TrueType wants.
    Where two parts touch only at a corner, the tracer turns towards the filled side, so
    the contours meet at that point without crossing.
    """
    edges = {}
    for (x, y) in pixels:
        # Clockwise with y up: up the left side, along the top, down the right, back.
        for a, b in (((x, y), (x, y + 1)), ((x, y + 1), (x + 1, y + 1)),
                     ((x + 1, y + 1), (x + 1, y)), ((x + 1, y), (x, y))):
            if (b, a) in edges:
                del edges[(b, a)]
            else:
                edges[(a, b)] = True
    outgoing = {}
    for (a, b) in edges:
        outgoing.setdefault(a, []).append(b)

    def turn_rank(direction, candidate_direction):
        # Right turn first, then straight on, then left.
        dx, dy = direction
        cx, cy = candidate_direction
        cross = dx * cy - dy * cx
        return 0 if cross < 0 else (1 if cross == 0 else 2)

    contours = []
    while outgoing:
        start = min(outgoing)
        contour = [start]
        previous, current = start, outgoing[start].pop(0)
        if not outgoing[start]:
            del outgoing[start]
        while current != start:
            contour.append(current)
            direction = (current[0] - previous[0], current[1] - previous[1])
            options = outgoing[current]
            options.sort(key=lambda p: turn_rank(direction, (p[0] - current[0], p[1] - current[1])))
            previous, current = current, options.pop(0)
            if not options:
                del outgoing[previous]
        contours.append(drop_straight_points(contour))
    return contours


def drop_straight_points(contour):
    kept = []
    n = len(contour)
    for i, p in enumerate(contour):
        a, b = contour[i - 1], contour[(i + 1) % n]
        if (p[0] - a[0]) * (b[1] - p[1]) - (p[1] - a[1]) * (b[0] - p[0]) != 0:
            kept.append(p)
    return kept


def draw_glyph(contours):
    pen = TTGlyphPen(None)
    for contour in contours:
        pen.moveTo(scale(contour[0]))
        for point in contour[1:]:
            pen.lineTo(scale(point))
        pen.closePath()
    return pen.glyph()


def scale(point):
    return (point[0] * UNITS_PER_PIXEL, point[1] * UNITS_PER_PIXEL)


def notdef_pixels():
    # A hollow box, 6 by 9 pixels, drawn for characters the font lacks.
    box = set()
    for x in range(6):
        for y in range(9):
            if x in (0, 5) or y in (0, 8):
                box.add((x + 1, y))
    return box


def build_font(glyphs, output):
    order = [".notdef"]
    cmap = {}
    outlines = {".notdef": draw_glyph(trace_contours(notdef_pixels()))}
    advances = {".notdef": 8 * UNITS_PER_PIXEL}
    for codepoint in sorted(glyphs):
        advance, pixels = glyphs[codepoint]
        name = "uni%04X" % codepoint
        order.append(name)
        cmap[codepoint] = name
        outlines[name] = draw_glyph(trace_contours(pixels))
        advances[name] = advance * UNITS_PER_PIXEL

    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.font.recalcTimestamp = False
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(outlines)
    glyf = fb.font["glyf"]
    metrics = {}
    for name in order:
        glyph = glyf[name]
        glyph.recalcBounds(glyf)
        metrics[name] = (advances[name], getattr(glyph, "xMin", 0) if glyph.numberOfContours else 0)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENDER, descent=DESCENDER, lineGap=0)
    fb.setupNameTable({
        "copyright": COPYRIGHT,
        "familyName": FAMILY,
        "styleName": STYLE,
        "uniqueFontIdentifier": POSTSCRIPT_NAME + " 1.000",
        "fullName": FAMILY + " " + STYLE,
        "version": "Version 1.000",
        "psName": POSTSCRIPT_NAME,
        "description": DESCRIPTION,
        "licenseDescription": LICENSE,
    }, mac=False)
    fb.setupOS2(
        sTypoAscender=ASCENDER, sTypoDescender=DESCENDER, sTypoLineGap=0,
        usWinAscent=ASCENDER, usWinDescent=-DESCENDER,
        sxHeight=5 * UNITS_PER_PIXEL, sCapHeight=8 * UNITS_PER_PIXEL,
        usWeightClass=400, achVendID="NONE",
        fsSelection=(1 << 6) | (1 << 7),  # regular, use the typo metrics
        fsType=0, version=4)
    fb.setupPost(keepGlyphNames=False)
    head = fb.font["head"]
    head.created = head.modified = 0x7C25B080  # fixed, so that runs give equal files
    head.flags |= 1 << 3  # integer scaling, outlines sit on the pixel grid
    fb.font.save(output)
    return len(order), len(cmap)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", default=DEFAULT_SOURCE)
    parser.add_argument("--output", default=DEFAULT_OUTPUT)
    args = parser.parse_args()

    source = args.source
    if not os.path.exists(source) and os.path.exists(source + ".gz"):
        source += ".gz"
    chars = wanted_characters()
    codepoints = {ord(c) for c in chars}
    with tempfile.TemporaryDirectory() as workdir:
        glyphs = read_bdf(pcf_to_bdf(source, workdir), codepoints)
    missing = [c for c in chars if ord(c) not in glyphs]
    if missing:
        sys.exit("source font lacks: " + " ".join("U+%04X" % ord(c) for c in missing))
    glyph_count, char_count = build_font(glyphs, args.output)
    print("%s: %d glyphs for %d characters, %d bytes"
          % (args.output, glyph_count, char_count, os.path.getsize(args.output)))


if __name__ == "__main__":
    main()
