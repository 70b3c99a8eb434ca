"""The recording shortcut grabbed on the X server, typed with xdotool while
a window of another client has the focus."""

import subprocess
import time
import unittest

from surface_harness import Driver, pump


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True, timeout=20)


class HotkeyTest(unittest.TestCase):
    def start(self, mode, first):
        driver = Driver(mode)
        self.addCleanup(driver.close)
        driver.take(first)
        return driver

    def events(self, driver):
        return [l for l in driver.settle(0.5) if not l.startswith("window key Control")]

    def test_presses_reach_the_grabber_once_each_and_nothing_else_does(self):
        keys = self.start("hotkey", "grabbed")
        other = self.start("window", "ready")
        xdotool("search", "--sync", "--name", "zorvane-other-window", "windowfocus", "--sync")

        xdotool("key", "ctrl+shift+r")
        self.assertEqual(keys.take("pressed "), "pressed control+shift+KeyR")
        self.assertEqual(keys.take("released "), "released control+shift+KeyR")
        self.assertEqual([l for l in other.settle() if "key r" in l.lower()], [])

        # Lock variants are grabbed too.
        for lock in ["Caps_Lock", "Num_Lock"]:
            xdotool("key", lock)
            xdotool("key", "ctrl+shift+r")
            self.assertEqual(keys.take("pressed "), "pressed control+shift+KeyR", lock)
            xdotool("key", lock)
        self.assertEqual([l for l in self.events(keys) if l.startswith("pressed")], [])

        # Held for a while: the auto-repeat gives no further presses. The
        # release comes after the modifiers are already up.
        xdotool("keydown", "ctrl+shift+r")
        pump(1.5)
        xdotool("keyup", "ctrl")
        xdotool("keyup", "shift")
        self.assertEqual([l for l in self.events(keys)], ["pressed control+shift+KeyR"])
        xdotool("keyup", "r")
        self.assertEqual(self.events(keys), ["released control+shift+KeyR"])

        # Other combinations with R pass to the focused window untouched.
        for combination in ["ctrl+r", "ctrl+alt+shift+r", "shift+r"]:
            xdotool("key", combination)
            self.assertEqual(self.events(keys), [], combination)

    def test_a_combination_another_client_holds_is_refused(self):
        self.start("hotkey", "grabbed")
        second = Driver("hotkey")
        self.addCleanup(second.close)
        self.assertEqual(second.take("refused "), "refused taken ")
        self.assertEqual(second.wait_exit(), 1)


if __name__ == "__main__":
    unittest.main()
