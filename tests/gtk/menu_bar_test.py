"""The menu bar in a window whose web view has the focus: shortcuts typed
with xdotool, standard items acting on the page, and Quit."""

import subprocess
import unittest

from surface_harness import Driver


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=20)


class MenuBarTest(unittest.TestCase):
    def test_shortcuts_standard_items_and_quit(self):
        driver = Driver("menu")
        self.addCleanup(driver.close)
        driver.take("ready", timeout=30)
        xdotool("search", "--sync", "--name", "zorvane-menu-test", "windowfocus", "--sync")

        # Shortcuts of plain items fire while the web view has the focus.
        for keys, item in [("ctrl+n", "new"), ("ctrl+comma", "settings"), ("ctrl+0", "actual"),
                           ("ctrl+plus", "in"), ("ctrl+minus", "out"), ("F11", "full"),
                           ("ctrl+r", "reload")]:
            xdotool("key", keys)
            self.assertEqual(driver.take("item "), "item " + item, keys)

        # The editing keys stay with the page: it sees Ctrl+A, and no item fires.
        xdotool("key", "ctrl+a")
        title = driver.take("title ")
        self.assertTrue(title.startswith("title key ctrl+a "), title)
        self.assertEqual([l for l in driver.settle() if l.startswith("item ")], [])
        # They are still shown next to their items.
        for path, accel in [("Edit/_Copy", "<Primary>c"), ("Edit/Select _All", "<Primary>a"),
                            ("Edit/Undo", "<Primary>z")]:
            driver.send("accel " + path)
            self.assertEqual(driver.take("accel "), "accel " + accel, path)

        # Copy and Paste act on the web view, through its editing commands.
        driver.send("activate Edit/_Copy")
        driver.take("activated ")
        driver.send("clipboard")
        self.assertEqual(driver.take("clipboard "), "clipboard hello world")
        driver.send("eval document.getElementById('p').focus()")
        driver.take("value ")
        driver.send("activate Edit/_Paste")
        driver.take("activated ")
        driver.send("eval document.getElementById('p').value")
        self.assertEqual(driver.take("value "), "value hello world")
        driver.send("setclip from the clipboard")
        driver.take("setclip ok")
        driver.send("activate Edit/Select _All")
        driver.send("activate Edit/_Paste")
        driver.send("eval document.getElementById('p').value")
        self.assertEqual(driver.take("value "), "value from the clipboard")
        driver.send("activate Edit/Undo")
        driver.send("eval document.getElementById('p').value")
        self.assertEqual(driver.take("value "), "value hello world")

        # Plain items report their ids; standard items report nothing.
        driver.send("activate Account/Profile & Dashboard")
        self.assertEqual(driver.take("item "), "item profile")
        driver.send("activate Zorvane/_Minimize")
        driver.take("activated ")
        self.assertEqual([l for l in driver.settle() if l.startswith("item ")], [])

        driver.send("activate Zorvane/_Exit")
        driver.take("quit")
        self.assertEqual(driver.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
