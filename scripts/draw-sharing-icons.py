#!/usr/bin/env python3
"""Draws the share panels', report screen's, image browser's and like burst's
icons into resources/images/ as PNG files at two pixels per point
("name@2x.png"). Plain Python: no imaging library. Shapes are in points."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from iconcanvas import OUT, SCALE, SS, Canvas, circle, hexrgb, png  # noqa: E402,F401


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def segment(x1, y1, x2, y2, width):
    def inside(x, y):
        dx, dy = x2 - x1, y2 - y1
        t = max(0, min(1, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)))
        return (x - x1 - t * dx) ** 2 + (y - y1 - t * dy) ** 2 <= (width / 2) ** 2
    return inside


def polyline(points, width):
    parts = [segment(*points[i], *points[i + 1], width) for i in range(len(points) - 1)]
    return lambda x, y: any(p(x, y) for p in parts)


def heart(cx, cy, size):
    def inside(x, y):
        u = (x - cx) / size * 1.3
        v = -(y - cy) / size * 1.3 + 0.25
        return (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0
    return inside


def rounded(x0, y0, x1, y1, r):
    def inside(x, y):
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return x0 <= x <= x1 and y0 <= y <= y1 and (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def share_icon(name, color, mark):
    c = Canvas(50, 50)
    c.fill(circle(25, 25, 24), color)
    mark(c)
    c.save(name)


def bubbles(c):
    c.fill(circle(21, 22, 10), "ffffff")
    c.fill(circle(31, 29, 8), "ffffff", 0.85)


def main():
    os.makedirs(OUT, exist_ok=True)
    share_icon("share_moments", "f5a623", lambda c: c.fill(ring(25, 25, 13, 4), "ffffff"))
    share_icon("share_wechat", "44b549", bubbles)
    share_icon("share_qq", "12b7f5", lambda c: c.fill(rounded(17, 12, 33, 38, 8), "ffffff"))
    share_icon("share_qzone", "fece00",
               lambda c: c.fill(polyline([(15, 18), (35, 18), (15, 33), (35, 33)], 4), "ffffff"))
    share_icon("share_weibo", "e6162d",
               lambda c: (c.fill(circle(23, 28, 11), "ffffff"), c.fill(circle(23, 29, 4), "e6162d")))
    link = lambda c: (c.fill(minus(rounded(12, 19, 30, 31, 6), rounded(16, 23, 26, 27, 2)), "ffffff"),
                      c.fill(minus(rounded(20, 19, 38, 31, 6), rounded(24, 23, 34, 27, 2)), "ffffff"))
    share_icon("share_copylink", "8e8e93", link)
    share_icon("share_copylink_zor", "4fc396", link)
    share_icon("share_instagram", "c13584",
               lambda c: (c.fill(ring(25, 25, 12, 3), "ffffff"), c.fill(circle(25, 25, 5), "ffffff")))

    small = {"share_report": lambda c: (c.fill(segment(10, 4, 10, 12, 2.4), "515151"),
                                        c.fill(circle(10, 15.5, 1.4), "515151"),
                                        c.fill(ring(10, 10, 9, 1.5), "515151")),
             "share_download": lambda c: c.fill(polyline([(10, 3), (10, 13)], 2), "515151") or
             c.fill(polyline([(5, 9), (10, 14), (15, 9)], 2), "515151") or
             c.fill(segment(4, 17, 16, 17, 2), "515151"),
             "share_delete": lambda c: c.fill(minus(rounded(5, 6, 15, 18, 2), rounded(7, 8, 13, 16, 1)), "515151") or
             c.fill(segment(3, 4.5, 17, 4.5, 2), "515151"),
             "share_choice_add": lambda c: c.fill(segment(10, 4, 10, 16, 2), "515151") or
             c.fill(segment(4, 10, 16, 10, 2), "515151"),
             "share_choice_remove": lambda c: c.fill(segment(4, 10, 16, 10, 2), "515151"),
             "gray_close": lambda c: c.fill(segment(5, 5, 15, 15, 2), "9b9b9b") or
             c.fill(segment(15, 5, 5, 15, 2), "9b9b9b")}
    for name, draw in small.items():
        c = Canvas(20, 20)
        draw(c)
        c.save(name)

    c = Canvas(16, 12)
    c.fill(polyline([(2, 6), (6, 10), (14, 2)], 2), "4fc396")
    c.save("report_check")
    c = Canvas(26, 26)
    c.fill(ring(13, 13, 11, 1.6), "ffffff")
    c.save("pic_select")
    c = Canvas(26, 26)
    c.fill(circle(13, 13, 11), "4fc396")
    c.fill(polyline([(7.5, 13), (11.5, 17), (18.5, 9)], 2.2), "ffffff")
    c.save("pic_selected")
    c = Canvas(26, 26)
    c.fill(circle(13, 13, 12), "000000", 0.4)
    c.fill(minus(rounded(8, 8, 18, 20, 2), rounded(10, 10, 16, 18, 1)), "ffffff")
    c.fill(segment(6, 6.5, 20, 6.5, 2), "ffffff")
    c.save("up_pic_delete")
    c = Canvas(17, 17)
    c.fill(minus(rounded(1, 2, 16, 13, 3), rounded(3, 4, 14, 11, 2)), "ffffff")
    c.fill(polyline([(4, 12), (4, 16), (8, 12)], 2), "ffffff")
    c.save("browsepic_comment")
    c = Canvas(34, 34)
    c.fill(minus(heart(17, 17, 14), heart(17, 17, 11)), "ffffff")
    c.save("browsepic_like")
    c = Canvas(24, 24)
    c.fill(circle(12, 12, 11), "4fc396")
    c.fill(polyline([(7, 12), (10.5, 15.5), (17, 9)], 2.2), "ffffff")
    c.save("subtitle_ok")

    likes = {"colorheart_01": "ff5a79", "colorheart_02": "ff9f1c", "colorheart_03": "b15cff",
             "colorkulo_01": "4fc396", "colorkulo_02": "12b7f5", "colorkulo_03": "fece00",
             "colorghost_01": "ff7eb6", "colorghost_02": "6ad1ff", "colorghost_03": "a0e060",
             "colorgift_01": "e6162d", "colorSnowman_01": "9bd7ff", "colorSnowman_02": "c6e6ff",
             "colorSnow_01": "d8f0ff", "colorSnow_02": "eaf6ff", "hc_1": "ff3d6e", "hc_3": "ff6f91",
             "hc_4": "ff8fab"}
    for name, color in likes.items():
        c = Canvas(30, 30)
        c.fill(heart(15, 15, 13), color)
        c.fill(circle(10.5, 11, 2.5), "ffffff", 0.5)
        c.save(name)


if __name__ == "__main__":
    main()
