#!/usr/bin/env python3
"""Draws the tab shell's icons (tab buttons, centre button, publish choices,
glow) into resources/images/ as PNG files at two pixels per point
("name@2x.png"). Plain Python: no imaging library. Shapes are given in points."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from iconcanvas import OUT, SCALE, SS, Canvas, circle, hexrgb, png  # noqa: E402,F401


# ---- Shapes: functions of a point answering whether it is inside.
def ring(cx, cy, r, width):
    return lambda x, y: (r - width / 2) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= (r + width / 2) ** 2


def rect(x0, y0, x1, y1, radius=0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius + 1e-9
    return inside


def frame(x0, y0, x1, y1, radius, width):
    outer = rect(x0, y0, x1, y1, radius)
    inner = rect(x0 + width, y0 + width, x1 - width, y1 - width, max(0, radius - width))
    return lambda x, y: outer(x, y) and not inner(x, y)


def segment(ax, ay, bx, by, width):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    def inside(x, y):
        t = max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / length2))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def triangle(p, q, r):
    def side(a, b, x, y):
        return (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])
    def inside(x, y):
        s1, s2, s3 = side(p, q, x, y), side(q, r, x, y), side(r, p, x, y)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)
    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


# ---- Tab buttons: 28-point outlines, grey, dark when selected.
def tab_shapes(kind):
    if kind == "square":
        return union(*(frame(x, y, x + 10, y + 10, 2.5, 2) for x in (3, 15) for y in (3, 15)))
    if kind == "channel":
        return union(frame(3, 6, 25, 24, 4, 2), triangle((12, 11), (12, 19), (18.5, 15)),
                     segment(10, 2, 14, 6, 2), segment(18, 2, 14, 6, 2))
    if kind == "search":
        return union(ring(12, 12, 8, 2.2), segment(18, 18, 25, 25, 2.6))
    if kind == "mine":
        return union(ring(14, 9, 5, 2.2),
                     lambda x, y: y <= 26 and ((x - 14) ** 2 + (y - 27) ** 2 <= 11.5 ** 2)
                     and not ((x - 14) ** 2 + (y - 27) ** 2 <= 9.3 ** 2))
    if kind == "message":
        return union(frame(3, 4, 25, 20, 5, 2), triangle((8, 19), (14, 19), (8, 25)))
    raise ValueError(kind)


def draw_tabs():
    for kind in ("square", "channel", "search", "mine", "message"):
        for suffix, color in (("", "9b9b9b"), ("_s", "191919")):
            c = Canvas(28, 28)
            c.fill(tab_shapes(kind), color)
            c.save("tab_" + kind + suffix)


# ---- Centre button and publish choices.
def draw_centre():
    for name, glyph in (("tab_add", "plus"), ("tab_new_close", "cross")):
        c = Canvas(60, 60)
        c.fill(circle(30, 30, 27), "fff000")
        c.fill(ring(30, 30, 27, 1.5), "e0d200")
        if glyph == "plus":
            c.fill(union(segment(30, 19, 30, 41, 4), segment(19, 30, 41, 30, 4)), "191919")
        else:
            c.fill(union(segment(22, 22, 38, 38, 4), segment(38, 22, 22, 38, 4)), "191919")
        c.save(name)


def draw_choices():
    # Video: 80 points, a camera.
    c = Canvas(80, 80)
    c.fill(circle(40, 40, 38), "ff5a5f")
    c.fill(union(rect(20, 28, 48, 52, 4), triangle((50, 40), (61, 31), (61, 49))), "ffffff")
    c.save("tab_new_video")
    s, m = 64, 32
    c = Canvas(s, s)  # voice: a microphone
    c.fill(circle(m, m, 30), "4fc396")
    c.fill(union(rect(26, 14, 38, 36, 6), segment(32, 43, 32, 50, 3), segment(25, 50, 39, 50, 3),
                 lambda x, y: y >= 29 and 11.5 ** 2 <= (x - 32) ** 2 + (y - 30) ** 2 <= 14 ** 2
                 and y <= 44), "ffffff")
    c.save("tab_new_voice")
    c = Canvas(s, s)  # text: lines of writing
    c.fill(circle(m, m, 30), "5b9bff")
    c.fill(union(segment(20, 22, 44, 22, 3.5), segment(20, 32, 44, 32, 3.5),
                 segment(20, 42, 36, 42, 3.5)), "ffffff")
    c.save("tab_new_text")
    c = Canvas(s, s)  # photo: a picture frame with a mountain and a sun
    c.fill(circle(m, m, 30), "ff9f2e")
    c.fill(union(frame(17, 19, 47, 45, 3, 2.5), triangle((21, 42), (31, 29), (39, 42)),
                 circle(40, 26, 3)), "ffffff")
    c.save("tab_new_pic")
    c = Canvas(s, s)  # photo set: stacked pictures
    c.fill(circle(m, m, 30), "a77bff")
    c.fill(union(frame(22, 16, 46, 38, 3, 2.5), frame(17, 23, 41, 45, 3, 2.5)), "ffffff")
    c.fill(rect(19.5, 25.5, 38.5, 42.5, 1), "a77bff")
    c.fill(triangle((21, 41), (29, 31), (36, 41)), "ffffff")
    c.save("tab_new_album")


def draw_glow():
    size = 300
    c = Canvas(size, size)
    pixels = size * SCALE
    for y in range(pixels):
        for x in range(pixels):
            d = math.hypot(x + 0.5 - pixels / 2, y + 0.5 - pixels / 2) / (pixels / 2)
            if d < 1:
                c.px[y * pixels + x] = [1.0, 1.0, 0.85, 0.28 * (1 - d) ** 2]
    c.save("tab_pointlight")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    draw_tabs()
    draw_centre()
    draw_choices()
    draw_glow()
