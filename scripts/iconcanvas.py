"""What the icon scripts share: a supersampled RGBA canvas in points, saved as
"name@2x.png" into resources/images/ with a plain PNG writer (no imaging
library)."""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "resources", "images")
SS = 3  # subsamples per axis
SCALE = 2  # pixels per point


def png(path, w, h, pixels):
    raw = b"".join(b"\0" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def hexrgb(text):
    return tuple(int(text[i:i + 2], 16) / 255 for i in (0, 2, 4))


class Canvas:
    def __init__(self, w, h):
        self.wp, self.hp = w, h
        self.w, self.h = w * SCALE, h * SCALE
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.w * self.h)]

    def fill(self, inside, color, alpha=1.0):
        r, g, b = hexrgb(color)
        for y in range(self.h):
            for x in range(self.w):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside((x + (sx + 0.5) / SS) / SCALE, (y + (sy + 0.5) / SS) / SCALE):
                            hits += 1
                if hits:
                    self.over(x, y, (r, g, b), alpha * hits / (SS * SS))

    def over(self, x, y, rgb, a):
        p = self.px[y * self.w + x]
        out_a = a + p[3] * (1 - a)
        for i in range(3):
            p[i] = (rgb[i] * a + p[i] * p[3] * (1 - a)) / out_a if out_a else 0
        p[3] = out_a

    def save(self, name):
        data = []
        for p in self.px:
            data += [round(p[0] * 255), round(p[1] * 255), round(p[2] * 255), round(p[3] * 255)]
        png(os.path.join(OUT, name + "@2x.png"), self.w, self.h, data)


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r
