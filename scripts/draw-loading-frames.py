#!/usr/bin/env python3
"""Writes the loading animation's frames, resources/images/loading_*.svg, from one
drawing turned step by step: while the list is pulled (frames -2 … 25) the arc grows
with the pull, while it refreshes (frames 27 … 37, looped) the whole arc turns once
round in eleven steps. Frame 26 is not used."""
import math
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "images")
SIDE, CENTRE, RADIUS = 40, 20, 12
FULL_SWEEP = 300  # degrees of arc once the pull is complete


def name(n):
    return ("loading_0000%d" if n < 10 else "loading_000%d") % n


def point(angle):
    a = math.radians(angle - 90)  # 0 degrees at the top, clockwise
    return CENTRE + RADIUS * math.cos(a), CENTRE + RADIUS * math.sin(a)


def frame(sweep, turn):
    """The arc ends at turn (degrees clockwise from the top) and spans sweep behind it."""
    x0, y0 = point(turn - sweep)
    x1, y1 = point(turn)
    arc = ""
    if sweep > 0.5:
        arc = ('  <path d="M%.2f %.2f A%d %d 0 %d 1 %.2f %.2f" fill="none" stroke="#515151" '
               'stroke-width="3" stroke-linecap="round"/>\n'
               % (x0, y0, RADIUS, RADIUS, 1 if sweep > 180 else 0, x1, y1))
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '  <circle cx="%d" cy="%d" r="%d" fill="none" stroke="#191919" stroke-opacity="0.08" '
            'stroke-width="3"/>\n%s'
            '  <circle cx="%.2f" cy="%.2f" r="4" fill="#fff000" stroke="#191919" stroke-width="1"/>\n'
            '</svg>\n' % (SIDE, SIDE, SIDE, SIDE, CENTRE, CENTRE, RADIUS, arc, x1, y1))


def main():
    os.makedirs(OUT, exist_ok=True)
    pulled = range(-2, 26)
    for i, n in enumerate(pulled):
        f = i / (len(pulled) - 1)
        write(name(n), frame(FULL_SWEEP * f, 90 * f))
    turning = range(27, 38)
    for i, n in enumerate(turning):
        write(name(n), frame(FULL_SWEEP, 90 + 360 * i / len(turning)))


def write(stem, text):
    with open(os.path.join(OUT, stem + ".svg"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
