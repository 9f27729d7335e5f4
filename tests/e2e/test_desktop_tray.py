"""The tray item: registration with the watcher, its menu, the icon file, open and quit."""

import os
import stat
import struct
import unittest

from gi.repository import GLib

from harness import Session, wait_for
from support.desktop import Bus, Helper, bus_address, wait_tray_item

TITLE = "Бривельта"
CREATED = "окно и трей созданы"


def png_size(path):
    with open(path, "rb") as png:
        head = png.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", head[:8]
    return struct.unpack(">II", head[16:24])


class Tray(unittest.TestCase):
    def test_item_menu_icon_open_and_quit(self):
        with Session() as session:
            window = session.find_window(TITLE, timeout=40)
            wait_for(lambda: CREATED in session.log(), 20, what="the tray line in the log")
            address = bus_address(session)
            bus = Bus(address)
            # The watcher comes up after the program: the item registers when it appears.
            watcher = Helper(address, "sni_watcher.py")
            try:
                item = wait_tray_item(bus)
                self.assertEqual([(label, enabled, visible) for _, label, enabled, visible in item.menu_items()],
                                 [("Открыть Бривельта", True, True), ("Выйти", True, True)])
                self.assertEqual(item.prop("Status"), "Active")
                # No tooltip, and no action of its own on a click: without Activate, a host
                # opens the menu on the left button too.
                with self.assertRaisesRegex(GLib.Error, "No such property"):
                    item.prop("ToolTip")
                with self.assertRaisesRegex(GLib.Error, "UnknownMethod"):
                    bus.call(item.name, item.path, "org.kde.StatusNotifierItem", "Activate",
                             GLib.Variant("(ii)", (10, 10)))

                # The icon: a 32x32 PNG in a folder nobody else may enter.
                folder, name = item.prop("IconThemePath"), item.prop("IconName")
                icon = os.path.join(folder, name + ".png")
                self.assertTrue(folder.startswith(os.path.join(session.root, "runtime")), folder)
                self.assertEqual(stat.S_IMODE(os.stat(folder).st_mode), 0o700)
                self.assertEqual(png_size(icon), (32, 32))

                # A close request hides the window; "open" shows it again.
                session.request_close(window)
                wait_for(lambda: not session.viewable(window), 10, what="the window hidden")
                self.assertTrue(session.running())
                item.click("Открыть Бривельта")
                wait_for(lambda: session.viewable(window), 10, what="the window shown again")

                # The tray host goes away and comes back: the item registers again.
                first = watcher.stop()
                watcher = Helper(address, "sni_watcher.py")
                item = wait_tray_item(bus)
                self.assertEqual(len(item.menu_items()), 2)
                self.assertTrue(any(line.startswith("registered ") for line in first), first)

                session.request_close(window)
                wait_for(lambda: not session.viewable(window), 10, what="the window hidden")
                item.click("Выйти")
                self.assertEqual(session.exit_code(timeout=20), 0)
            finally:
                lines = watcher.stop()
                bus.close()
            self.assertTrue(any(line.startswith("unregistered ") for line in lines), lines)
            self.assertFalse(os.path.exists(icon), "the icon file outlived the program")
            self.assertFalse(os.path.exists(folder), "the icon folder outlived the program")
            self.assertEqual(session.log().count(CREATED), 1)
            lines = [line.split("]  ", 1)[1] for line in session.log().splitlines()]
            self.assertEqual(lines, ["запуск", CREATED])


if __name__ == "__main__":
    unittest.main()
