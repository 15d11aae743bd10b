#!/usr/bin/env python3
"""Makes desktop/windows/varonel-launcher.ico from desktop/varonel-launcher.svg.

The logo is a few rounded rectangles, so this draws the SVG's <rect>s itself
(4x4 samples per pixel) instead of needing an SVG renderer on the build
machine. Sizes 16 to 48 are stored as 32-bit bitmaps, 256 as PNG, as Windows
expects them.  usage: scripts/make_icon.py [SVG] [ICO]
"""
import struct
import sys
import xml.etree.ElementTree as ET
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
SAMPLES = 4


def rects(svg_path):
    tree = ET.parse(svg_path)
    svg = tree.getroot()
    view = [float(v) for v in svg.get("viewBox").split()]
    found = []

    def walk(node, fill):
        fill = node.get("fill", fill)
        if node.tag.endswith("rect"):
            colour = fill.lstrip("#")
            found.append((float(node.get("x", 0)), float(node.get("y", 0)), float(node.get("width")),
                          float(node.get("height")), float(node.get("rx", 0)),
                          tuple(int(colour[i:i + 2], 16) for i in (0, 2, 4))))
        for child in node:
            walk(child, fill)

    walk(svg, "#000000")
    return view[2], found


def inside(px, py, r):
    x, y, w, h, rx, _ = r
    if px < x or py < y or px > x + w or py > y + h:
        return False
    cx = min(max(px, x + rx), x + w - rx)
    cy = min(max(py, y + rx), y + h - rx)
    return (px - cx) ** 2 + (py - cy) ** 2 <= rx * rx


def render(size, extent, shapes):
    """RGBA rows, top to bottom, the shapes painted in order with coverage."""
    scale = extent / size
    rows = []
    for j in range(size):
        row = bytearray()
        for i in range(size):
            r = g = b = a = 0.0
            for sj in range(SAMPLES):
                for si in range(SAMPLES):
                    px = (i + (si + 0.5) / SAMPLES) * scale
                    py = (j + (sj + 0.5) / SAMPLES) * scale
                    colour = None
                    for shape in shapes:
                        if inside(px, py, shape):
                            colour = shape[5]
                    if colour:
                        r, g, b, a = r + colour[0], g + colour[1], b + colour[2], a + 1
            n = SAMPLES * SAMPLES
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def dib(size, rows):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for i in range(0, len(row), 4):
            pixels += bytes((row[i + 2], row[i + 1], row[i], row[i + 3]))
    mask_row = ((size + 31) // 32) * 4
    return header + bytes(pixels) + bytes(mask_row * size)


def main():
    svg = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT / "desktop/varonel-launcher.svg"
    ico = Path(sys.argv[2]) if len(sys.argv) > 2 else ROOT / "desktop/windows/varonel-launcher.ico"
    extent, shapes = rects(svg)
    images = []
    for size in SIZES:
        rows = render(size, extent, shapes)
        images.append((size, png(size, rows) if size >= 256 else dib(size, rows)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(data for _, data in images)
    ico.write_bytes(out)


if __name__ == "__main__":
    main()
