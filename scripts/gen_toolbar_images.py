#!/usr/bin/env python3
"""Draws the GUI layer's toolbar images and writes them, as SVG texts on a 16 by 16 grid, into
platform/gui/gui_kit_toolbar_images.cpp, where the layer looks them up by name.

The set holds the standard images (new, open, save, print, find, zoom, fit, refine, plot ...),
the images of the standard image set of the second kit under the names its indices stand for, and
the named bitmaps that the programs' toolbars load (the pattern plotters' navigation, link and
launcher buttons). The drawings are this suite's own, free to use, copy and change (CC0 1.0).

Run: python3 scripts/gen_toolbar_images.py [--sheet FILE.svg] (a contact sheet of every image)
"""

import math
import pathlib
import sys

OUT = pathlib.Path(__file__).resolve().parent.parent / "platform" / "gui" / "gui_kit_toolbar_images.cpp"

INK = "#263445"
PAPER = "#ffffff"
PAPER_EDGE = "#5b6b7c"
FOLDER = "#f0bf48"
FOLDER_EDGE = "#9a7014"
FOLDER_FRONT = "#f8d985"
BLUE = "#2f6db5"
LIGHT_BLUE = "#9cc3ee"
GREEN = "#2b9a4b"
RED = "#d0392d"
ORANGE = "#e5842a"
GREY = "#7d8a97"
LIGHT_GREY = "#d5dbe1"
PURPLE = "#7a4db3"
YELLOW = "#f5d23c"


# ---------------------------------------------------------------- primitives

def f(v):
    text = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def path(d, fill="none", stroke=INK, width=1.0, extra=""):
    return (f'<path d="{d}" fill="{fill}" stroke="{stroke}" stroke-width="{f(width)}" '
            f'stroke-linejoin="round" stroke-linecap="round"{extra}/>')


def poly(points, fill="none", stroke=INK, width=1.0, closed=True):
    d = "M" + " L".join(f"{f(x)},{f(y)}" for x, y in points) + (" Z" if closed else "")
    return path(d, fill, stroke, width)


def rect(x, y, w, h, fill=PAPER, stroke=INK, width=1.0, r=0.0):
    return (f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(r)}" fill="{fill}" '
            f'stroke="{stroke}" stroke-width="{f(width)}"/>')


def circle(cx, cy, r, fill=PAPER, stroke=INK, width=1.0):
    return (f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" fill="{fill}" stroke="{stroke}" '
            f'stroke-width="{f(width)}"/>')


def line(x1, y1, x2, y2, stroke=INK, width=1.0):
    return path(f"M{f(x1)},{f(y1)} L{f(x2)},{f(y2)}", stroke=stroke, width=width)


def arrow(x1, y1, x2, y2, colour=BLUE, width=2.0, head=3.2):
    """A line from (x1, y1) with a filled head at (x2, y2)."""
    length = math.hypot(x2 - x1, y2 - y1)
    ux, uy = (x2 - x1) / length, (y2 - y1) / length
    bx, by = x2 - ux * head, y2 - uy * head
    px, py = -uy * head * 0.75, ux * head * 0.75
    return (line(x1, y1, bx, by, colour, width) +
            poly([(x2, y2), (bx + px, by + py), (bx - px, by - py)], fill=colour, stroke=colour, width=0.8))


def curved_arrow(cx, cy, r, start, end, colour=BLUE, width=1.8):
    """An arc about (cx, cy) from angle start to end (degrees, counterclockwise on the screen),
    with a head at its end."""
    a0, a1 = math.radians(start), math.radians(end)
    x0, y0 = cx + r * math.cos(a0), cy - r * math.sin(a0)
    x1, y1 = cx + r * math.cos(a1), cy - r * math.sin(a1)
    large = 1 if abs(end - start) > 180 else 0
    sweep = 0 if end > start else 1
    arc = path(f"M{f(x0)},{f(y0)} A{f(r)},{f(r)} 0 {large} {sweep} {f(x1)},{f(y1)}", stroke=colour, width=width)
    # The head points along the arc's direction at its end.
    sign = 1 if end > start else -1
    tx, ty = -math.sin(a1) * sign, -math.cos(a1) * sign
    head = 3.0
    px, py = -ty * head * 0.7, tx * head * 0.7
    tip = (x1 + tx * head * 0.9, y1 + ty * head * 0.9)
    return arc + poly([tip, (x1 + px, y1 + py), (x1 - px, y1 - py)], fill=colour, stroke=colour, width=0.8)


def page(x=2.5, y=1.5, w=10, h=13, fold=3.0):
    return (poly([(x, y), (x + w - fold, y), (x + w, y + fold), (x + w, y + h), (x, y + h)],
                 fill=PAPER, stroke=PAPER_EDGE) +
            poly([(x + w - fold, y), (x + w - fold, y + fold), (x + w, y + fold)], fill=LIGHT_GREY,
                 stroke=PAPER_EDGE))


def text_lines(x, y, w, rows, step=2.0, colour=GREY):
    return "".join(line(x, y + k * step, x + w * (0.6 if k == rows - 1 else 1.0), y + k * step, colour, 1.0)
                   for k in range(rows))


def folder(open_=False):
    back = poly([(1.5, 3.5), (6, 3.5), (7.5, 5), (14.5, 5), (14.5, 13.5), (1.5, 13.5)], fill=FOLDER,
                stroke=FOLDER_EDGE)
    if not open_:
        return back + rect(1.5, 6.5, 13, 7, fill=FOLDER_FRONT, stroke=FOLDER_EDGE)
    return back + poly([(3.5, 7.5), (15.5, 7.5), (13.5, 13.5), (1.5, 13.5)], fill=FOLDER_FRONT, stroke=FOLDER_EDGE)


def badge(sign, colour=None, x=11.5, y=11.5):
    """A round badge with a plus or a minus at the lower right."""
    colour = colour or (GREEN if sign == "+" else RED)
    out = circle(x, y, 3.8, fill=colour, stroke=PAPER, width=1.0)
    out += line(x - 2, y, x + 2, y, PAPER, 1.6)
    if sign == "+":
        out += line(x, y - 2, x, y + 2, PAPER, 1.6)
    return out


def magnifier(cx=6.5, cy=6.5, r=4.2, sign=None):
    out = line(cx + r * 0.7, cy + r * 0.7, 14.5, 14.5, INK, 2.6)
    out += circle(cx, cy, r, fill="#e8f2fc", stroke=INK, width=1.4)
    if sign:
        out += line(cx - 2.2, cy, cx + 2.2, cy, INK, 1.4)
        if sign == "+":
            out += line(cx, cy - 2.2, cx, cy + 2.2, INK, 1.4)
    return out


def peak_curve(x0=1.5, x1=14.5, base=13.5, top=3.0, centre=8.0, width=1.4, colour=BLUE, stroke=1.4):
    points = []
    steps = 40
    for k in range(steps + 1):
        x = x0 + (x1 - x0) * k / steps
        y = base - (base - top) * math.exp(-((x - centre) / width) ** 2)
        points.append((x, y))
    return poly(points, stroke=colour, width=stroke, closed=False)


def profile(colour=BLUE, peaks=((4.5, 6.0, 0.7), (8.5, 2.5, 0.8), (12.0, 8.0, 0.7)), base=13.0, stroke=1.3,
            x0=1.5, x1=14.5):
    points = []
    steps = 60
    for k in range(steps + 1):
        x = x0 + (x1 - x0) * k / steps
        y = base
        for centre, top, w in peaks:
            y -= (base - top) * math.exp(-((x - centre) / w) ** 2)
        points.append((x, y))
    return poly(points, stroke=colour, width=stroke, closed=False)


def axes():
    return poly([(2.5, 1.5), (2.5, 13.5), (14.5, 13.5)], stroke=INK, width=1.2, closed=False)


def atom(cx, cy, r, colour):
    return circle(cx, cy, r, fill=colour, stroke=INK, width=0.9)


def bond(x1, y1, x2, y2):
    return line(x1, y1, x2, y2, GREY, 2.2)


def lattice_dots(highlight=None):
    out = ""
    for i in range(3):
        for j in range(3):
            x, y = 3.5 + 3.5 * i, 3.0 + 3.5 * j
            hot = highlight == (i, j)
            out += circle(x, y, 1.5 if hot else 1.0, fill=RED if hot else BLUE, stroke="none", width=0)
    return out


def digit(n, x, y, colour=PAPER, width=1.4):
    """A digit 1..5 drawn with strokes in a 3 by 5 box whose top left is (x, y)."""
    strokes = {
        1: [[(x + 0.5, y + 1), (x + 1.7, y), (x + 1.7, y + 5)]],
        2: [[(x, y + 0.8), (x + 0.8, y), (x + 2.2, y), (x + 3, y + 0.9), (x + 3, y + 1.8), (x, y + 5),
             (x + 3.1, y + 5)]],
        3: [[(x, y + 0.4), (x + 3, y + 0.4), (x + 1.4, y + 2.2), (x + 2.6, y + 2.6), (x + 3, y + 3.6),
             (x + 2.3, y + 4.8), (x + 0.9, y + 4.9), (x, y + 4.3)]],
        4: [[(x + 2.3, y + 5), (x + 2.3, y), (x, y + 3.4), (x + 3.2, y + 3.4)]],
        5: [[(x + 3, y), (x + 0.4, y), (x + 0.2, y + 2.2), (x + 1.8, y + 1.9), (x + 3, y + 2.9),
             (x + 2.8, y + 4.4), (x + 1.6, y + 5), (x, y + 4.6)]],
    }[n]
    return "".join(poly(s, stroke=colour, width=width, closed=False) for s in strokes)


def gear(cx=8, cy=8, outer=6.3, inner=4.6, teeth=8, colour=GREY):
    points = []
    for k in range(teeth * 4):
        a = 2 * math.pi * k / (teeth * 4)
        r = outer if k % 4 in (1, 2) else inner
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return poly(points, fill=colour, stroke=INK, width=0.9) + circle(cx, cy, 1.9, fill=PAPER, stroke=INK, width=0.9)


def cell_box(x=2.5, y=4.5, size=8.0, depth=3.0, colour=BLUE):
    """A parallelepiped: front face and the receding edges."""
    fx, fy = x, y
    bx, by = x + depth, y - depth
    out = poly([(bx, by), (bx + size, by), (bx + size, by + size), (fx + size, fy + size)], stroke=colour,
               width=1.1, closed=False)
    out += line(bx, by, fx, fy, colour, 1.1) + line(bx + size, by, fx + size, fy, colour, 1.1)
    out += line(bx, by, bx, by + size, colour, 0.7) + line(bx, by + size, fx, fy + size, colour, 0.7)
    out += line(bx, by + size, bx + size, by + size, colour, 0.7)
    out += rect(fx, fy, size, size, fill="none", stroke=colour, width=1.1)
    for px, py in [(fx, fy), (fx + size, fy), (fx, fy + size), (fx + size, fy + size), (bx, by), (bx + size, by),
                   (bx + size, by + size)]:
        out += circle(px, py, 1.0, fill=RED, stroke="none", width=0)
    return out


def chart(points=((3.5, 11), (6, 8), (8.5, 9), (11, 5), (13.5, 3.5)), colour=BLUE):
    out = axes() + poly(points, stroke=colour, width=1.3, closed=False)
    for x, y in points:
        out += circle(x, y, 1.1, fill=PAPER, stroke=colour, width=1.0)
    return out


def terminal():
    return (rect(1.5, 2.5, 13, 11, fill="#1d2733", stroke=INK, r=1.2) +
            poly([(4, 6), (6.5, 8), (4, 10)], stroke="#7fe08a", width=1.4, closed=False) +
            line(8, 10.5, 12, 10.5, "#7fe08a", 1.4))


def frame_sign(sign):
    return (rect(1.5, 2.5, 13, 10, fill=PAPER, stroke=INK, width=2.2) + rect(4.5, 5.5, 7, 4, fill=LIGHT_BLUE,
                                                                           stroke=BLUE, width=0.8) +
            badge(sign, x=12, y=12))


def media(kind, colour=BLUE):
    if kind == "forward":
        return (poly([(2, 3.5), (8, 8), (2, 12.5)], fill=colour, stroke=colour) +
                poly([(8, 3.5), (14, 8), (8, 12.5)], fill=colour, stroke=colour))
    if kind == "rewind":
        return (poly([(14, 3.5), (8, 8), (14, 12.5)], fill=colour, stroke=colour) +
                poly([(8, 3.5), (2, 8), (8, 12.5)], fill=colour, stroke=colour))
    return rect(3.5, 3.5, 9, 9, fill=RED, stroke="#8e2019", r=1)


def stop_arrow(direction):
    if direction == "left":
        return line(2.5, 2.5, 2.5, 13.5, INK, 2.0) + arrow(14, 8, 4.2, 8, BLUE, 2.4, 4.5)
    return line(13.5, 2.5, 13.5, 13.5, INK, 2.0) + arrow(2, 8, 11.8, 8, BLUE, 2.4, 4.5)


def pair_of_arrows(axis, inward):
    """Two arrows along an axis, towards the middle (shrink) or away from it (expand)."""
    if axis == "x":
        bar = line(8, 3, 8, 13, GREY, 1.2)
        if inward:
            return bar + arrow(0.8, 8, 6.6, 8, BLUE, 2.0, 3.2) + arrow(15.2, 8, 9.4, 8, BLUE, 2.0, 3.2)
        return bar + arrow(7, 8, 1, 8, BLUE, 2.0, 3.2) + arrow(9, 8, 15, 8, BLUE, 2.0, 3.2)
    bar = line(3, 8, 13, 8, GREY, 1.2)
    if inward:
        return bar + arrow(8, 0.8, 8, 6.6, GREEN, 2.0, 3.2) + arrow(8, 15.2, 8, 9.4, GREEN, 2.0, 3.2)
    return bar + arrow(8, 7, 8, 1, GREEN, 2.0, 3.2) + arrow(8, 9, 8, 15, GREEN, 2.0, 3.2)


def full_range(axis):
    if axis == "x":
        return (line(1.5, 3, 1.5, 13, INK, 1.6) + line(14.5, 3, 14.5, 13, INK, 1.6) +
                arrow(8, 8, 3.3, 8, BLUE, 1.6, 3.0) + arrow(8, 8, 12.7, 8, BLUE, 1.6, 3.0))
    return (line(3, 1.5, 13, 1.5, INK, 1.6) + line(3, 14.5, 13, 14.5, INK, 1.6) +
            arrow(8, 8, 8, 3.3, GREEN, 1.6, 3.0) + arrow(8, 8, 8, 12.7, GREEN, 1.6, 3.0))


def molecule():
    return (bond(4.5, 11, 8, 5) + bond(8, 5, 12.5, 10) + bond(8, 5, 8, 1.8) +
            atom(4.5, 11, 2.8, RED) + atom(12.5, 10.5, 2.6, GREEN) + atom(8, 5.5, 3.2, BLUE))


def distance(sign=None):
    out = bond(3.5, 7, 11.5, 7) + atom(3.5, 7, 2.7, BLUE) + atom(11.5, 7, 2.7, RED)
    out += line(3.5, 12.5, 11.5, 12.5, INK, 0.9) + line(3.5, 11, 3.5, 14, INK, 0.9) + line(11.5, 11, 11.5, 14, INK, 0.9)
    if sign:
        out += badge(sign, x=12, y=12)
    return out


def contours():
    return (rect(1.5, 1.5, 13, 13, fill="#eef3fa", stroke=INK, width=1.0) +
            path("M3,8 C3,4 6,2.5 9,3.5 C13,5 13.5,10 10,12.5 C7,14 3,12 3,8 Z", fill="#b9d3f0", stroke=BLUE,
                 width=1.0) +
            path("M5.3,8 C5.3,6 7,4.8 8.8,5.4 C11,6.2 11,9.5 9.2,10.6 C7.4,11.5 5.3,10 5.3,8 Z", fill="#6fa3de",
                 stroke=BLUE, width=1.0) +
            circle(8.2, 8, 1.3, fill=RED, stroke="none", width=0))


def density_map():
    """Filled contours of a density peak, graded from blue to red."""
    out = rect(1.5, 1.5, 13, 13, fill="#3b5bb5", stroke=INK, width=1.0)
    for r, colour in [(5.8, "#3fa3c8"), (4.3, "#6cc26a"), (2.9, "#f2d14a"), (1.6, "#e0452f")]:
        out += path(f"M{f(8 - r)},8 C{f(8 - r)},{f(8 - r * 0.8)} {f(8 + r * 0.6)},{f(8 - r)} {f(8 + r)},{f(8 - r * 0.2)} "
                    f"C{f(8 + r * 1.1)},{f(8 + r * 0.7)} {f(8 - r * 0.4)},{f(8 + r)} {f(8 - r)},8 Z",
                    fill=colour, stroke="none", width=0)
    return out


def rietveld():
    """Observed points on the calculated line and the difference below: the refinement's plot."""
    out = profile(INK, ((5.0, 2.5, 0.8), (10.5, 5.0, 0.9)), base=10.0, stroke=1.1)
    for x, y in [(2.5, 10), (5.0, 2.6), (7.7, 10), (10.5, 5.1), (13.3, 10)]:
        out += circle(x, y, 1.1, fill=PAPER, stroke=RED, width=1.0)
    out += poly([(1.5, 13.5), (4, 13.2), (5, 14.3), (6, 12.8), (8.5, 13.5), (10.5, 12.9), (11.5, 14.1),
                 (14.5, 13.4)], stroke=BLUE, width=1.0, closed=False)
    return out


def cycle_badge(x=11.5, y=11.5):
    return (circle(x, y, 4.0, fill=GREEN, stroke=PAPER, width=1.0) +
            curved_arrow(x, y, 2.2, 120, -150, PAPER, 1.3))


def pencil(x=8.5, y=12.5):
    """A pencil from the lower left towards the upper right, its tip at (x - 6, y)."""
    body = [(x - 4.2, y - 1.6), (x + 3.4, y - 9.2), (x + 5.4, y - 7.2), (x - 2.2, y + 0.4)]
    tip = [(x - 4.2, y - 1.6), (x - 2.2, y + 0.4), (x - 5.6, y + 1.8)]
    return poly(body, fill=ORANGE, stroke=INK, width=0.9) + poly(tip, fill="#f3d6a8", stroke=INK, width=0.9)


def chain_link():
    return (rect(1.5, 5.5, 8, 5, fill="none", stroke=GREY, width=1.8, r=2.5) +
            rect(6.5, 5.5, 8, 5, fill="none", stroke=INK, width=1.8, r=2.5))


def symmetry():
    """A three-fold axis in a circle with a mirror line."""
    return (circle(8, 8, 6.5, fill="#eef3fa", stroke=INK, width=1.0) + line(8, 1.5, 8, 14.5, BLUE, 1.0) +
            poly([(8, 4.3), (11.3, 10.1), (4.7, 10.1)], fill=GREEN, stroke=INK, width=0.9))


def window_form():
    return (rect(1.5, 1.5, 13, 13, fill=PAPER, stroke=INK, r=1) + rect(1.5, 1.5, 13, 3, fill=BLUE, stroke=INK) +
            line(3.5, 7.5, 7.5, 7.5, GREY) + rect(8.5, 6.5, 4, 2, fill=PAPER, stroke=GREY, width=0.8) +
            line(3.5, 11, 7.5, 11, GREY) + rect(8.5, 10, 2, 2, fill=PAPER, stroke=GREY, width=0.8) +
            poly([(8.9, 11), (9.5, 11.6), (10.3, 10.3)], stroke=GREEN, width=0.8, closed=False))


def toolbar_strip():
    out = rect(0.5, 4.5, 15, 7, fill=LIGHT_GREY, stroke=INK, r=1)
    for x, colour in [(2, BLUE), (6, GREEN), (10, RED)]:
        out += rect(x, 6, 3.5, 4, fill=colour, stroke=INK, width=0.7)
    return out


def stacked_profiles(colour=BLUE):
    out = ""
    for k, c in enumerate([LIGHT_BLUE, "#5d94d6", colour]):
        out += profile(c, ((5.0 + k * 0.6, 3.0 + k * 2.6, 0.6), (10.5 + k * 0.6, 6.0 + k * 2.6, 0.7)),
                       base=8.0 + k * 2.6, stroke=1.1)
    return out


def cif_page():
    return page() + molecule_small(7.5, 9.5)


def molecule_small(cx, cy):
    return (bond(cx - 2.6, cy + 2, cx, cy - 1.5) + bond(cx, cy - 1.5, cx + 2.6, cy + 2) +
            atom(cx - 2.6, cy + 2, 1.6, RED) + atom(cx + 2.6, cy + 2, 1.6, GREEN) + atom(cx, cy - 1.5, 1.9, BLUE))


def help_mark():
    return (circle(8, 8, 6.5, fill=BLUE, stroke=INK, width=1.0) +
            path("M5.6,6.2 C5.6,3.6 10.4,3.6 10.4,6.2 C10.4,8.1 8,8.2 8,10", stroke=PAPER, width=1.8) +
            circle(8, 12.4, 1.0, fill=PAPER, stroke="none", width=0))


def info_mark():
    return (circle(8, 8, 6.5, fill=BLUE, stroke=INK, width=1.0) + circle(8, 4.8, 1.1, fill=PAPER, stroke="none", width=0) +
            line(8, 7.3, 8, 12, PAPER, 2.0))


def red_cross(x=8, y=8, r=4.5, width=2.6):
    return line(x - r, y - r, x + r, y + r, RED, width) + line(x - r, y + r, x + r, y - r, RED, width)


def floppy():
    return (poly([(1.5, 1.5), (12.5, 1.5), (14.5, 3.5), (14.5, 14.5), (1.5, 14.5)], fill=BLUE, stroke=INK) +
            rect(4, 1.5, 7.5, 4.5, fill=LIGHT_GREY, stroke=INK, width=0.8) + rect(8.7, 2.3, 1.6, 3, fill=INK,
                                                                                 stroke="none", width=0) +
            rect(3.5, 8.5, 9, 6, fill=PAPER, stroke=INK, width=0.8) + text_lines(5, 10.5, 6, 2, 2.0))


def printer():
    return (rect(4.5, 1.5, 7, 5, fill=PAPER, stroke=PAPER_EDGE) +
            rect(1.5, 6, 13, 6, fill=GREY, stroke=INK, r=1) +
            rect(4.5, 10, 7, 4.5, fill=PAPER, stroke=PAPER_EDGE) + text_lines(5.8, 11.8, 4.4, 2, 1.5) +
            circle(12.3, 8, 0.7, fill=GREEN, stroke="none", width=0))


def scissors():
    return (line(5.5, 10, 11.5, 1.5, INK, 1.4) + line(10.5, 10, 4.5, 1.5, INK, 1.4) +
            circle(4.5, 12, 2.3, fill="none", stroke=RED, width=1.5) + circle(11.5, 12, 2.3, fill="none", stroke=RED,
                                                                                width=1.5))


def two_pages():
    return page(1.5, 1.5, 8, 10, 2.5) + page(6.5, 4.5, 8, 10, 2.5) + text_lines(8, 9, 5, 3, 1.8)


def clipboard():
    return (rect(2.5, 2.5, 10, 12, fill="#c58d4e", stroke=INK, r=1) + rect(5, 1.5, 5, 2.5, fill=GREY, stroke=INK,
                                                                              width=0.8, r=0.6) +
            page(6.5, 5.5, 8, 9.5, 2.5) + text_lines(8, 9, 5, 3, 1.8))


def exit_door():
    return (rect(2.5, 1.5, 7, 13, fill="#c58d4e", stroke=INK) + circle(8, 8, 0.8, fill=INK, stroke="none", width=0) +
            arrow(8.5, 8, 15, 8, RED, 2.0, 3.4))


def fit_frame():
    corners = ""
    for (x, y, dx, dy) in [(1.5, 1.5, 1, 1), (14.5, 1.5, -1, 1), (1.5, 14.5, 1, -1), (14.5, 14.5, -1, -1)]:
        corners += poly([(x + 4 * dx, y), (x, y), (x, y + 4 * dy)], stroke=INK, width=1.6, closed=False)
    return corners + peak_curve(3.5, 12.5, 12.0, 4.0, 8.0, 1.3, BLUE, 1.5)


def cube():
    return (poly([(8, 1.5), (14, 4.5), (8, 7.5), (2, 4.5)], fill=LIGHT_BLUE, stroke=INK, width=1.0) +
            poly([(2, 4.5), (8, 7.5), (8, 14.5), (2, 11.5)], fill="#5d94d6", stroke=INK, width=1.0) +
            poly([(14, 4.5), (8, 7.5), (8, 14.5), (14, 11.5)], fill=BLUE, stroke=INK, width=1.0))


def grid_square():
    out = rect(1.5, 1.5, 13, 13, fill=PAPER, stroke=INK)
    for k in (5.83, 10.17):
        out += line(k, 1.5, k, 14.5, GREY, 0.8) + line(1.5, k, 14.5, k, GREY, 0.8)
    return out + circle(10.17, 5.83, 1.4, fill=RED, stroke="none", width=0)


def four_arrows():
    return (arrow(8, 8, 8, 1, BLUE, 1.6, 3.0) + arrow(8, 8, 8, 15, BLUE, 1.6, 3.0) +
            arrow(8, 8, 1, 8, BLUE, 1.6, 3.0) + arrow(8, 8, 15, 8, BLUE, 1.6, 3.0))


def rotate():
    return curved_arrow(8, 8, 5.5, 200, -70, BLUE, 1.8) + circle(8, 8, 1.5, fill=RED, stroke="none", width=0)


def play():
    return poly([(4, 2.5), (13.5, 8), (4, 13.5)], fill=GREEN, stroke="#1d6b34", width=1.0)


def export_page():
    return page(1.5, 1.5, 9, 12, 2.5) + text_lines(3, 6, 5, 3, 2.0) + arrow(8, 10, 15, 10, GREEN, 2.0, 3.4)


def properties_page():
    out = page()
    for k in range(3):
        y = 6 + k * 2.6
        out += rect(4, y - 0.8, 1.6, 1.6, fill=BLUE, stroke="none", width=0) + line(6.8, y, 10.5, y, GREY, 1.0)
    return out


def replace_pages():
    return (rect(1.5, 1.5, 6, 6, fill=LIGHT_BLUE, stroke=BLUE) + rect(8.5, 8.5, 6, 6, fill="#f6c9c4", stroke=RED) +
            curved_arrow(8, 8, 4.6, 150, 20, GREEN, 1.5))


# ---------------------------------------------------------------- the set


def distance_small():
    return bond(9, 2.5, 13.5, 2.5) + atom(9, 2.5, 1.5, BLUE) + atom(13.5, 2.5, 1.5, RED)


def hkl_small():
    out = ""
    for i in range(3):
        for j in range(2):
            out += circle(8.5 + 2.3 * i, 1.8 + 2.3 * j, 0.7, fill=RED if (i, j) == (1, 0) else BLUE, stroke="none",
                          width=0)
    return out


def grains_small():
    out = ""
    for cx, cy in [(9.5, 2.7), (12.8, 2.7)]:
        pts = [(cx + 1.6 * math.cos(math.pi / 3 * k), cy + 1.6 * math.sin(math.pi / 3 * k)) for k in range(6)]
        out += poly(pts, fill="#d9c8f0", stroke=PURPLE, width=0.8)
    return out


def image_set():
    images = {
        # Standard images; the second kit's standard set names its indices 0..14 by the first 15
        # of these, in this order.
        "cut": scissors(),
        "copy": two_pages(),
        "paste": clipboard(),
        "undo": curved_arrow(8, 9, 5, 20, 200, BLUE),
        "redo": curved_arrow(8, 9, 5, 160, -20, BLUE),
        "delete": red_cross(),
        "new": page() + badge("+", GREEN),
        "open": folder(True),
        "save": floppy(),
        "print_preview": page(1.5, 1.5, 9, 12, 2.5) + text_lines(3, 5, 5, 3, 2.0) + magnifier(9.5, 9.5, 3.2),
        "properties": properties_page(),
        "help": help_mark(),
        "find": magnifier(),
        "replace": replace_pages(),
        "print": printer(),
        # Further standard images of the programs' toolbars.
        "close": page() + badge("-", RED),
        "exit": exit_door(),
        "about": info_mark(),
        "zoom": magnifier(sign="+"),
        "zoom_in": magnifier(sign="+"),
        "zoom_out": magnifier(sign="-"),
        "fit": fit_frame(),
        "refine": profile(BLUE) + cycle_badge(),
        "plot": chart(),
        "reload": curved_arrow(8, 8, 5.5, 100, -200, GREEN),
        "edit": page() + pencil(9.5, 12.5),
        "run": play(),
        "stop": media("stop"),
        "export": export_page(),
        "settings": gear(),
        "previous": arrow(14, 8, 2, 8, BLUE, 2.4, 5),
        "next": arrow(2, 8, 14, 8, BLUE, 2.4, 5),
        "first": stop_arrow("left"),
        "last": stop_arrow("right"),
        "up": arrow(8, 14, 8, 2, BLUE, 2.4, 5),
        "down": arrow(8, 2, 8, 14, BLUE, 2.4, 5),
        "view_2d": grid_square(),
        "view_3d": cube(),
        "rotate": rotate(),
        "translate": four_arrows(),
        "contour": contours(),
        "cell": cell_box(),
        "folder": folder(),
        "terminal": terminal(),
        # Named bitmaps of the pattern plotters' toolbars.
        "bas_haut": pair_of_arrows("y", True),
        "haut_bas": pair_of_arrows("y", False),
        "right_left": pair_of_arrows("x", True),
        "left_right": pair_of_arrows("x", False),
        "xmin_xmax": full_range("x"),
        "ymin_ymax": full_range("y"),
        "left_arrow": arrow(14, 8, 2, 8, BLUE, 2.4, 5),
        "right_arrow": arrow(2, 8, 14, 8, BLUE, 2.4, 5),
        "up_arrow": arrow(8, 14, 8, 2, GREEN, 2.4, 5),
        "down_arrow": arrow(8, 2, 8, 14, GREEN, 2.4, 5),
        "left_stop": stop_arrow("left"),
        "right_stop": stop_arrow("right"),
        "frame_increase": frame_sign("+"),
        "frame_decrease": frame_sign("-"),
        "celfind": cell_box(1.5, 5.5, 7.5, 3.0) + magnifier(10.5, 10.5, 2.8),
        "densivue": density_map(),
        "dist_moins": distance("-"),
        "dist_plus": distance("+"),
        "dos": terminal(),
        "edit_pcr": page() + text_lines(4, 5, 5, 2, 2.0) + pencil(9.5, 12.5),
        "gnexdist": distance(),
        "hkl_forward": media("forward"),
        "hkl_rewind": media("rewind"),
        "hkl_stop": media("stop"),
        "hkl_moins": lattice_dots((1, 1)) + badge("-", x=12, y=12),
        "hkl_plus": lattice_dots((1, 1)) + badge("+", x=12, y=12),
        "open_prf": folder(True) + profile(BLUE, ((6.5, 4.5, 0.7), (10.5, 7.0, 0.7)), base=11.0, stroke=1.2,
                                           x0=3.5, x1=13.5),
        "parmora": window_form(),
        "prf_moins": profile(BLUE) + badge("-", x=12, y=12),
        "prf_plus": profile(BLUE) + badge("+", x=12, y=12),
        "profile_fit": (peak_curve(1.5, 14.5, 13.5, 3.0, 8.0, 1.6, INK, 1.0) +
                        peak_curve(1.5, 14.5, 13.5, 3.4, 8.0, 1.45, RED, 1.3)),
        "quarvel": rietveld(),
        "qv_plot_seq": chart(),
        "qv_plot_seq_dis": chart(((3.5, 11), (6, 10), (8.5, 8), (11, 8.5), (13.5, 6)), GREEN) + distance_small(),
        "qv_plot_seq_hkl": chart(((3.5, 9), (6, 10.5), (8.5, 7), (11, 6), (13.5, 4)), RED) + hkl_small(),
        "qv_plot_seq_mic": chart(((3.5, 6), (6, 7), (8.5, 9), (11, 10), (13.5, 11.5)), PURPLE) + grains_small(),
        "qv_seq": stacked_profiles(),
        "qv_toolbar": toolbar_strip(),
        "reset": curved_arrow(8, 8, 5.5, 60, 330, RED) + circle(8, 8, 1.4, fill=RED, stroke="none", width=0),
        "run_explorer": folder(),
        "sgpick": symmetry(),
        "tridraw": molecule(),
        "view_cif": cif_page(),
    }
    for k in range(1, 6):
        images[f"link_exe_{k}"] = chain_link() + circle(11.5, 11.5, 4.0, fill=BLUE, stroke=PAPER) + digit(k, 10, 9)
    return images


def svg(body):
    return f'<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">{body}</svg>'


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write_source(images):
    rows = []
    for name in sorted(images):
        rows.append(f"    {{{cpp_string(name)},\n     {cpp_string(svg(images[name]))}}},")
    text = "\n".join([
        "// Generated by scripts/gen_toolbar_images.py: the toolbar images, SVG on a 16 by 16 grid;",
        "// do not edit. Drawn for this suite, free to use, copy and change (CC0 1.0).",
        "",
        '#include "gui_kit_internal.h"',
        "",
        "namespace gui::detail {",
        "",
        "// The images by name, in the order of their names.",
        "const std::vector<ToolbarImage>& ToolbarImages() {",
        "  static const std::vector<ToolbarImage> images = {",
        *rows,
        "  };",
        "  return images;",
        "}",
        "",
        "}  // namespace gui::detail",
        "",
    ])
    OUT.write_text(text)


def write_sheet(images, target):
    """Every image at 2 and 4 times its size with its name, for looking at them."""
    names = sorted(images)
    columns = 6
    cell_w, cell_h = 150, 84
    rows = (len(names) + columns - 1) // columns
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{columns * cell_w}" height="{rows * cell_h}">',
             f'<rect width="100%" height="100%" fill="#eeeeee"/>']
    for k, name in enumerate(names):
        x, y = (k % columns) * cell_w, (k // columns) * cell_h
        parts.append(f'<g transform="translate({x + 6},{y + 6}) scale(1)">{images[name]}</g>')
        parts.append(f'<g transform="translate({x + 30},{y + 4}) scale(4)">{images[name]}</g>')
        parts.append(f'<text x="{x + 6}" y="{y + 78}" font-family="sans-serif" font-size="11">{name}</text>')
    parts.append("</svg>")
    pathlib.Path(target).write_text("\n".join(parts))


def main():
    images = image_set()
    write_source(images)
    if len(sys.argv) == 3 and sys.argv[1] == "--sheet":
        write_sheet(images, sys.argv[2])


if __name__ == "__main__":
    main()
