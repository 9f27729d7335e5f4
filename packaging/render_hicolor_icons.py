#!/usr/bin/python3
"""Renders the desktop's icons from the product logo, in the icon theme's folder layout.

The logo is a wordmark: the mark is its first rectangle, and the letters begin close to its
right edge. An icon is square and shows the mark alone, so every icon is the logo seen through a
square window centred on that rectangle, with a small margin around it.

Usage: render_hicolor_icons.py LOGO.svg OUTPUT_FOLDER NAME SIZE...
writes OUTPUT_FOLDER/scalable/apps/NAME.svg and OUTPUT_FOLDER/<SIZE>x<SIZE>/apps/NAME.png.
"""
import os
import sys
import xml.etree.ElementTree as ElementTree

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

SVG = "http://www.w3.org/2000/svg"
# The margin around the mark, as a share of the mark's side.
MARGIN = 1 / 22


def mark_window(svg_bytes):
    """The logo as SVG text whose view box is the square around its mark."""
    ElementTree.register_namespace("", SVG)
    root = ElementTree.fromstring(svg_bytes)
    mark = root.find(f"{{{SVG}}}rect")
    if mark is None:
        raise SystemExit("render_hicolor_icons: the logo has no rectangle to take as its mark")
    x, y, width, height = (float(mark.get(name, "0")) for name in ("x", "y", "width", "height"))
    if width <= 0 or height <= 0:
        raise SystemExit("render_hicolor_icons: the logo's mark has no area")
    side = max(width, height) * (1 + 2 * MARGIN)
    left, top = x + width / 2 - side / 2, y + height / 2 - side / 2
    root.set("viewBox", f"{left:g} {top:g} {side:g} {side:g}")
    for attribute in ("width", "height"):
        root.attrib.pop(attribute, None)
    return ElementTree.tostring(root, encoding="utf-8", xml_declaration=True)


def render_png(svg_bytes, size):
    loader = GdkPixbuf.PixbufLoader.new_with_type("svg")
    loader.set_size(size, size)
    loader.write(svg_bytes)
    loader.close()
    pixbuf = loader.get_pixbuf()
    if pixbuf.get_width() != size or pixbuf.get_height() != size:
        raise SystemExit(f"render_hicolor_icons: rendered {pixbuf.get_width()}x{pixbuf.get_height()}, wanted {size}")
    ok, data = pixbuf.save_to_bufferv("png", [], [])
    if not ok:
        raise SystemExit("render_hicolor_icons: PNG encoding failed")
    return bytes(data)


def write_whole(path, data):
    # Only a complete file takes the output's name, so a failed run leaves no half icon behind.
    os.makedirs(os.path.dirname(path), exist_ok=True)
    temporary = path + ".part"
    with open(temporary, "wb") as out:
        out.write(data)
    os.replace(temporary, path)


def main(argv):
    if len(argv) < 5:
        raise SystemExit("usage: render_hicolor_icons.py LOGO.svg OUTPUT_FOLDER NAME SIZE...")
    logo, folder, name, sizes = argv[1], argv[2], argv[3], [int(size) for size in argv[4:]]
    with open(logo, "rb") as source:
        icon = mark_window(source.read())
    for size in sizes:
        write_whole(os.path.join(folder, f"{size}x{size}", "apps", f"{name}.png"), render_png(icon, size))
    write_whole(os.path.join(folder, "scalable", "apps", f"{name}.svg"), icon)


if __name__ == "__main__":
    main(sys.argv)
