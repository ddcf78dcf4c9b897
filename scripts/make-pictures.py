#!/usr/bin/env python3
"""Draws the program's pictures into a folder, as 24-bit BMP files without colour table.

    make-pictures.py OUTPUT_FOLDER

Every picture is drawn here from simple shapes (rounded boxes, circles, polygons, strokes)
with 4 x 4 supersampling for smooth edges; nothing is taken from elsewhere:

  cert.bmp            a neutral badge (rosette with a tick and two ribbon tails)
  Device.bmp          a plug-in powerline adapter with its Ethernet port and lights
  DeviceIconLS.bmp    list icons, one colour per device family: low speed (grey),
  DeviceIconHS.bmp    high speed (green), 200 Mbps (blue), 500 Mbps (orange)
  Device_200.bmp
  Device_500.bmp
  zv350.bmp           the program icon (an adapter on a mains wave)
"""

import math
import struct
import sys
from pathlib import Path

SAMPLES = 4  # per axis and pixel


class Canvas:
    def __init__(self, width, height, background):
        self.width = width
        self.height = height
        self.pixels = [[background] * width for _ in range(height)]

    def fill(self, inside, colour, box=None):
        """Blends `colour` over every pixel by the share of its samples for which
        inside(x, y) holds; (x, y) in pixel units, y downwards. `box` bounds the work."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        x0, y0 = max(0, int(x0) - 1), max(0, int(y0) - 1)
        x1, y1 = min(self.width, int(math.ceil(x1)) + 1), min(self.height, int(math.ceil(y1)) + 1)
        step = 1.0 / SAMPLES
        offsets = [(i + 0.5) * step for i in range(SAMPLES)]
        total = SAMPLES * SAMPLES
        for y in range(y0, y1):
            row = self.pixels[y]
            for x in range(x0, x1):
                hits = sum(1 for oy in offsets for ox in offsets if inside(x + ox, y + oy))
                if hits == 0:
                    continue
                a = hits / total
                old = row[x]
                row[x] = tuple(round(o * (1 - a) + c * a) for o, c in zip(old, colour))

    # --- shapes ---
    def circle(self, cx, cy, r, colour):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, colour,
                  (cx - r, cy - r, cx + r, cy + r))

    def ring(self, cx, cy, r_out, r_in, colour):
        def inside(x, y):
            d = (x - cx) ** 2 + (y - cy) ** 2
            return r_in * r_in <= d <= r_out * r_out
        self.fill(inside, colour, (cx - r_out, cy - r_out, cx + r_out, cy + r_out))

    def rounded_box(self, x0, y0, x1, y1, radius, colour):
        def inside(x, y):
            if not (x0 <= x <= x1 and y0 <= y <= y1):
                return False
            dx = max(x0 + radius - x, 0, x - (x1 - radius))
            dy = max(y0 + radius - y, 0, y - (y1 - radius))
            return dx * dx + dy * dy <= radius * radius
        self.fill(inside, colour, (x0, y0, x1, y1))

    def polygon(self, points, colour):
        def inside(x, y):
            result = False
            j = len(points) - 1
            for i, (xi, yi) in enumerate(points):
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    result = not result
                j = i
            return result
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.fill(inside, colour, (min(xs), min(ys), max(xs), max(ys)))

    def stroke(self, points, width, colour):
        """A polyline of the given width with round ends and joints."""
        half = width / 2

        def near_segment(x, y, a, b):
            (ax, ay), (bx, by) = a, b
            vx, vy = bx - ax, by - ay
            length2 = vx * vx + vy * vy
            t = 0 if length2 == 0 else max(0, min(1, ((x - ax) * vx + (y - ay) * vy) / length2))
            px, py = ax + t * vx - x, ay + t * vy - y
            return px * px + py * py <= half * half

        segments = list(zip(points, points[1:]))
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self.fill(lambda x, y: any(near_segment(x, y, a, b) for a, b in segments), colour,
                  (min(xs) - half, min(ys) - half, max(xs) + half, max(ys) + half))

    # --- output ---
    def write_bmp(self, path):
        """24-bit, bottom-up rows padded to four bytes, 40-byte information header, no
        colour table: the pixel data starts right after the headers at byte 54."""
        stride = (self.width * 3 + 3) & ~3
        image_size = stride * self.height
        header = struct.pack("<2sIHHI", b"BM", 54 + image_size, 0, 0, 54)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 24, 0, image_size,
                           2835, 2835, 0, 0)
        rows = []
        for row in reversed(self.pixels):
            data = bytearray()
            for r, g, b in row:
                data += bytes((b, g, r))
            data += b"\0" * (stride - len(data))
            rows.append(bytes(data))
        Path(path).write_bytes(header + info + b"".join(rows))


WHITE = (255, 255, 255)


def shade(colour, factor):
    return tuple(max(0, min(255, round(c * factor))) for c in colour)


def draw_badge():
    c = Canvas(96, 112, WHITE)
    navy, gold = (0x1F, 0x4E, 0x8C), (0xE0, 0xA8, 0x20)
    # ribbon tails behind the rosette, each cut with a notch
    c.polygon([(30, 60), (46, 70), (36, 108), (29, 98), (20, 104)], shade(navy, 0.85))
    c.polygon([(66, 60), (50, 70), (60, 108), (67, 98), (76, 104)], shade(navy, 0.85))
    # scalloped rosette: sixteen bumps round a disc
    for k in range(16):
        angle = 2 * math.pi * k / 16
        c.circle(48 + 33 * math.cos(angle), 44 + 33 * math.sin(angle), 8, gold)
    c.circle(48, 44, 34, gold)
    c.ring(48, 44, 29, 26, WHITE)
    c.circle(48, 44, 25, navy)
    c.stroke([(36, 45), (45, 54), (61, 34)], 6, WHITE)
    return c


def draw_device():
    c = Canvas(120, 160, WHITE)
    body, edge = (0xF4, 0xF4, 0xF2), (0xB8, 0xBC, 0xC2)
    c.rounded_box(16, 8, 104, 150, 16, edge)
    c.rounded_box(18, 10, 102, 148, 14, body)
    # mains prongs seen from the front, as two dark slots at the top
    c.rounded_box(40, 24, 46, 44, 3, (0x55, 0x58, 0x5E))
    c.rounded_box(74, 24, 80, 44, 3, (0x55, 0x58, 0x5E))
    # status lights: power, powerline, Ethernet
    for i, colour in enumerate(((0x2E, 0xB8, 0x4A), (0x2E, 0xB8, 0x4A), (0xF0, 0xA0, 0x20))):
        c.circle(42 + 18 * i, 70, 4, colour)
        c.ring(42 + 18 * i, 70, 5, 4, (0x90, 0x94, 0x9A))
    # Ethernet port near the bottom
    c.rounded_box(42, 104, 78, 134, 3, (0x3A, 0x3D, 0x42))
    c.polygon([(50, 110), (70, 110), (70, 122), (64, 122), (64, 126), (56, 126), (56, 122),
               (50, 122)], (0x1A, 0x1C, 0x1F))
    c.rounded_box(46, 127, 52, 131, 1, (0xD8, 0xB0, 0x30))
    c.rounded_box(68, 127, 74, 131, 1, (0x30, 0xC0, 0x50))
    return c


def draw_list_icon(accent):
    c = Canvas(32, 32, WHITE)
    c.rounded_box(7, 2, 25, 30, 4, shade(accent, 0.7))
    c.rounded_box(8, 3, 24, 29, 3, (0xF6, 0xF6, 0xF6))
    c.rounded_box(8, 3, 24, 9, 3, accent)
    c.circle(13, 15, 1.6, (0x2E, 0xB8, 0x4A))
    c.circle(19, 15, 1.6, accent)
    c.rounded_box(12, 21, 20, 27, 1, (0x3A, 0x3D, 0x42))
    return c


def draw_program_icon():
    c = Canvas(64, 64, WHITE)
    blue = (0x1F, 0x6F, 0xC8)
    c.rounded_box(2, 2, 62, 62, 12, blue)
    wave = [(6 + i, 46 + 5 * math.sin((i / 52) * 4 * math.pi)) for i in range(0, 53, 2)]
    c.stroke(wave, 4, (0xFF, 0xD2, 0x40))
    c.rounded_box(20, 10, 44, 40, 5, WHITE)
    c.circle(27, 20, 2.5, (0x2E, 0xB8, 0x4A))
    c.circle(37, 20, 2.5, (0x2E, 0xB8, 0x4A))
    c.rounded_box(26, 28, 38, 36, 1.5, (0x3A, 0x3D, 0x42))
    return c


PICTURES = {
    "cert.bmp": draw_badge,
    "Device.bmp": draw_device,
    "DeviceIconLS.bmp": lambda: draw_list_icon((0x80, 0x84, 0x8A)),
    "DeviceIconHS.bmp": lambda: draw_list_icon((0x2E, 0x9E, 0x4A)),
    "Device_200.bmp": lambda: draw_list_icon((0x1F, 0x6F, 0xC8)),
    "Device_500.bmp": lambda: draw_list_icon((0xE8, 0x7A, 0x1C)),
    "zv350.bmp": draw_program_icon,
}


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make-pictures.py OUTPUT_FOLDER")
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for name, draw in PICTURES.items():
        draw().write_bmp(folder / name)


if __name__ == "__main__":
    main()
