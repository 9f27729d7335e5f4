#!/usr/bin/python3
"""Renders the executable's icon from the product logo: an .ico file of PNG images.

The logo is a wordmark whose mark is the square at its left, as tall as the logo; the icon
shows that square. Usage: render_icon.py LOGO.svg OUT.ico SIZE...
"""
import os
import struct
import sys
import xml.etree.ElementTree as ElementTree

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402


def square_mark(svg_bytes):
    ElementTree.register_namespace("", "http://www.w3.org/2000/svg")
    root = ElementTree.fromstring(svg_bytes)
    box = [float(v) for v in root.get("viewBox", "").replace(",", " ").split()]
    if len(box) != 4 or box[2] <= 0 or box[3] <= 0:
        raise SystemExit("render_icon: the logo has no usable viewBox")
    side = min(box[2], box[3])
    root.set("viewBox", f"{box[0]} {box[1]} {side} {side}")
    for attribute in ("width", "height"):
        root.attrib.pop(attribute, None)
    return ElementTree.tostring(root)


def render_png(svg_bytes, size):
    loader = GdkPixbuf.PixbufLoader.new_with_type("svg")
    loader.set_size(size, size)
    loader.write(svg_bytes)
    loader.close()
    pixbuf = loader.get_pixbuf()
    if pixbuf.get_width() != size or pixbuf.get_height() != size:
        raise SystemExit(f"render_icon: rendered {pixbuf.get_width()}x{pixbuf.get_height()}, wanted {size}")
    if not pixbuf.get_has_alpha():
        pixbuf = pixbuf.add_alpha(False, 0, 0, 0)
    ok, data = pixbuf.save_to_bufferv("png", [], [])
    if not ok:
        raise SystemExit("render_icon: PNG encoding failed")
    return bytes(data)


def ico(images):
    # ICONDIR, then one ICONDIRENTRY per image (a width or height of 256 is written as 0),
    # then the PNG streams in the same order.
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = len(header) + 16 * len(images)
    entries, blobs = b"", b""
    for size, png in images:
        side = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(png), offset)
        offset += len(png)
        blobs += png
    return header + entries + blobs


def main(argv):
    if len(argv) < 4:
        raise SystemExit("usage: render_icon.py LOGO.svg OUT.ico SIZE...")
    with open(argv[1], "rb") as logo:
        mark = square_mark(logo.read())
    images = [(int(size), render_png(mark, int(size))) for size in argv[3:]]
    temporary = argv[2] + ".part"
    with open(temporary, "wb") as out:
        out.write(ico(images))
    # Only a complete file takes the output's name, so a failed run leaves no half icon behind.
    os.replace(temporary, argv[2])


if __name__ == "__main__":
    main(sys.argv)
