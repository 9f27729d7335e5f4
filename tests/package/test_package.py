"""The installed program: what `cmake --install` puts under the prefix, whether the desktop and
the software centre accept its files, that its icons are the logo, that the installed program
starts with the window class the desktop entry names, and the Debian package made of it.

BRIVELTA_PACKAGE_BUILD names the build folder of the package preset (already built).
"""

import configparser
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))

import gi  # noqa: E402

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

from harness import Session, pixel, wait_for  # noqa: E402

IDENTIFIER = "ru.brivelta.desktop"
PRODUCT_NAME = "Бривельта"
VERSION = "0.1.0"
PROGRAM = "brivelta-desktop"
PREFIX = "/usr"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
START_PAGE_BACKGROUND = "#F3F1F7"
SVG = "{http://www.w3.org/2000/svg}"

EXPECTED_FILES = sorted(
    [f"bin/{PROGRAM}",
     f"share/applications/{IDENTIFIER}.desktop",
     f"share/metainfo/{IDENTIFIER}.metainfo.xml",
     f"share/icons/hicolor/scalable/apps/{IDENTIFIER}.svg"]
    + [f"share/icons/hicolor/{size}x{size}/apps/{IDENTIFIER}.png" for size in ICON_SIZES])


def build_folder():
    folder = os.environ.get("BRIVELTA_PACKAGE_BUILD")
    if not folder or not os.path.isfile(os.path.join(folder, "CMakeCache.txt")):
        raise RuntimeError("BRIVELTA_PACKAGE_BUILD must name the package preset's build folder")
    return os.path.abspath(folder)


def files_under(root):
    found = []
    for folder, _, names in os.walk(root):
        found += [os.path.relpath(os.path.join(folder, name), root) for name in names]
    return sorted(found)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, timeout=300, **kwargs)


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.destdir = tempfile.mkdtemp(prefix="brivelta-install-")
        done = run(["cmake", "--install", build_folder(), "--prefix", PREFIX],
                   env={**os.environ, "DESTDIR": cls.destdir})
        if done.returncode != 0:
            shutil.rmtree(cls.destdir)
            raise AssertionError(f"cmake --install failed:\n{done.stdout}{done.stderr}")
        cls.root = cls.destdir + PREFIX

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.destdir, ignore_errors=True)

    def installed(self, relative):
        return os.path.join(self.root, relative)

    def test_installs_the_program_and_its_desktop_files_only(self):
        self.assertEqual(files_under(self.destdir), [os.path.join(PREFIX.lstrip("/"), f) for f in EXPECTED_FILES])
        program = self.installed(f"bin/{PROGRAM}")
        self.assertTrue(os.access(program, os.X_OK))
        # A release program names no folder of the machine that built it.
        with open(program, "rb") as binary:
            self.assertNotIn(SOURCE.encode(), binary.read())

    def test_desktop_entry_is_valid_and_names_program_icon_and_window_class(self):
        path = self.installed(f"share/applications/{IDENTIFIER}.desktop")
        check = run(["desktop-file-validate", path])
        self.assertEqual((check.returncode, check.stdout + check.stderr), (0, ""))
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(path, encoding="utf-8")
        group = entry["Desktop Entry"]
        self.assertEqual(group["Type"], "Application")
        self.assertEqual(group["Name"], PRODUCT_NAME)
        self.assertTrue(group["Comment"])
        self.assertEqual(group["Icon"], IDENTIFIER)
        self.assertEqual(group["StartupWMClass"], IDENTIFIER)
        self.assertIn("Office", group["Categories"].split(";"))
        # Exec names, by its name alone (the prefix's bin/ is on PATH), the installed program.
        command = group["Exec"].split()[0]
        self.assertEqual(command, PROGRAM)
        self.assertTrue(os.access(self.installed(f"bin/{command}"), os.X_OK))

    def test_metainfo_is_valid_and_carries_the_programs_name_and_version(self):
        path = self.installed(f"share/metainfo/{IDENTIFIER}.metainfo.xml")
        check = run(["appstreamcli", "validate", "--no-net", "--no-color", path])
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertNotRegex(check.stdout, r"(?m)^[EW]:")
        component = ElementTree.parse(path).getroot()
        self.assertEqual(component.get("type"), "desktop-application")
        self.assertEqual(component.findtext("id"), IDENTIFIER)
        self.assertEqual(component.findtext("name"), PRODUCT_NAME)
        self.assertEqual([r.get("version") for r in component.iter("release")], [VERSION])
        self.assertEqual(component.findtext("launchable"), f"{IDENTIFIER}.desktop")
        self.assertEqual(component.findtext("provides/binary"), PROGRAM)

    def test_scalable_icon_is_the_logo_framed_square_around_its_mark(self):
        with open(os.path.join(SOURCE, "ui", "logo.svg"), "rb") as source:
            logo = ElementTree.fromstring(source.read())
        icon = ElementTree.parse(self.installed(f"share/icons/hicolor/scalable/apps/{IDENTIFIER}.svg")).getroot()
        # The same drawing as the logo, element for element; only the view box differs.
        self.assertEqual([(e.tag, e.attrib, (e.text or "").strip()) for e in icon],
                         [(e.tag, e.attrib, (e.text or "").strip()) for e in logo])
        left, top, width, height = (float(v) for v in icon.get("viewBox").split())
        self.assertEqual(width, height)
        mark = logo.find(f"{SVG}rect")
        x, y = float(mark.get("x")), float(mark.get("y"))
        self.assertLessEqual(left, x)
        self.assertLessEqual(top, y)
        self.assertGreaterEqual(left + width, x + float(mark.get("width")))
        self.assertGreaterEqual(top + height, y + float(mark.get("height")))

    def test_png_icons_show_the_logos_mark_at_every_size(self):
        with open(os.path.join(SOURCE, "ui", "logo.svg"), "rb") as source:
            logo = ElementTree.fromstring(source.read())
        mark_colour = rgb(logo.find(f"{SVG}rect").get("fill"))
        lettering_colour = rgb(list(logo.iter(f"{SVG}path"))[-1].get("stroke"))
        scalable = self.installed(f"share/icons/hicolor/scalable/apps/{IDENTIFIER}.svg")
        for size in ICON_SIZES:
            with self.subTest(size=size):
                png = GdkPixbuf.Pixbuf.new_from_file(self.installed(f"share/icons/hicolor/{size}x{size}/apps/{IDENTIFIER}.png"))
                self.assertEqual((png.get_width(), png.get_height()), (size, size))
                self.assertTrue(png.get_has_alpha())
                pixels = rgba_pixels(png)
                # The mark fills most of the square, its corners are clear, no lettering shows.
                self.assertGreater(share(pixels, mark_colour), 0.4)
                self.assertLess(share(pixels, lettering_colour), 0.01)
                self.assertEqual(pixels[0][3], 0)
                self.assertEqual(pixels[-1][3], 0)
                # And it is the scalable icon at this size.
                reference = rgba_pixels(GdkPixbuf.Pixbuf.new_from_file_at_size(scalable, size, size))
                self.assertLess(mean_difference(pixels, reference), 2.0)

    def test_installed_program_opens_its_window_with_the_identifier_as_class(self):
        os.environ["BRIVELTA_PROGRAM"] = self.installed(f"bin/{PROGRAM}")
        with Session() as session:
            window = session.find_window(PRODUCT_NAME, timeout=30)
            wait_for(lambda: session.viewable(window), 10, what="the window to be shown")
            self.assertEqual(window.get_wm_class(), (IDENTIFIER, IDENTIFIER))
            geometry = session.geometry(window)

            def painted():
                shot = session.screenshot("installed-start-page.png")
                return pixel(shot, geometry["x"] + 8, geometry["y"] + 8) == START_PAGE_BACKGROUND

            wait_for(painted, 20, interval=0.5, what="the start page's background")
            self.assertTrue(session.running())
        # Leaving the session ended the program and checked that nothing of it is left.
        self.assertFalse(session.running())


class DebianPackage(unittest.TestCase):
    def test_package_holds_the_installation_and_derives_its_dependencies(self):
        build = build_folder()
        with tempfile.TemporaryDirectory(prefix="brivelta-deb-") as out:
            made = run(["cpack", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out], cwd=build)
            self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
            packages = [name for name in os.listdir(out) if name.endswith(".deb")]
            self.assertEqual(packages, [f"{PROGRAM}_{VERSION}_{architecture()}.deb"])
            deb = os.path.join(out, packages[0])

            def field(name):
                return run(["dpkg-deb", "-f", deb, name]).stdout.strip()

            self.assertEqual(field("Package"), PROGRAM)
            self.assertEqual(field("Version"), VERSION)
            depends = [d.split()[0] for d in field("Depends").split(", ")]
            # The libraries the program links, as dpkg-shlibdeps names their packages.
            for package in ("libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libayatana-appindicator3-1",
                            "libnotify4", "libx11-6", "libbrotli1"):
                self.assertIn(package, depends)
            # The same files as the installation, and nothing of the build or its tests.
            contents = run(["dpkg-deb", "-c", deb]).stdout
            regular = sorted(line.split()[-1].removeprefix("./") for line in contents.splitlines()
                             if line.startswith("-"))
            self.assertEqual(regular, [os.path.join(PREFIX.lstrip("/"), f) for f in EXPECTED_FILES])


def architecture():
    return run(["dpkg", "--print-architecture"]).stdout.strip()


def rgb(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def rgba_pixels(pixbuf):
    if not pixbuf.get_has_alpha():
        pixbuf = pixbuf.add_alpha(False, 0, 0, 0)
    data, stride, width = pixbuf.get_pixels(), pixbuf.get_rowstride(), pixbuf.get_width()
    return [tuple(data[row * stride + column * 4: row * stride + column * 4 + 4])
            for row in range(pixbuf.get_height()) for column in range(width)]


def share(pixels, colour, tolerance=8):
    close = sum(1 for p in pixels if p[3] > 200 and all(abs(p[i] - colour[i]) <= tolerance for i in range(3)))
    return close / len(pixels)


def mean_difference(a, b):
    return sum(abs(x - y) for pa, pb in zip(a, b) for x, y in zip(pa, pb)) / (4 * len(a))


if __name__ == "__main__":
    unittest.main()
