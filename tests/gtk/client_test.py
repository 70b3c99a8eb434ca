"""The real client's tray item and recording shortcut, on a private bus and
X server. The site is not needed: both are set up before any page loads."""

import os
import subprocess
import tempfile
import unittest

from gi.repository import GLib

from surface_harness import Driver, call, session_bus, wait_until
from tray_test import ITEM, MENU, Watcher

CLIENT = os.environ.get("ZORVANE_CLIENT", "")


@unittest.skipUnless(CLIENT, "ZORVANE_CLIENT names no client to run")
class ClientSurfacesTest(unittest.TestCase):
    def start_client(self):
        home = tempfile.mkdtemp(prefix="zorvane-gtk-client-")
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"))
        proc = subprocess.Popen([CLIENT], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

        def stop():
            if proc.poll() is None:
                proc.kill()  # the client this test started
            proc.wait()
            proc.stderr.close()
        self.addCleanup(stop)
        return proc

    def test_tray_item_of_the_client_and_quit_from_its_menu(self):
        bus = session_bus()
        watcher = Watcher(bus)
        self.addCleanup(watcher.close)
        watcher.appear()
        proc = self.start_client()
        wait_until(lambda: watcher.registrations, timeout=30, what="the client's tray item")
        sender, service = watcher.registrations[0]
        props = call(bus, sender, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "GetAll",
                     GLib.Variant("(s)", (ITEM,)), "(a{sv})").unpack()[0]
        self.assertEqual((props["Id"], props["ToolTip"][2]), ("main-tray", "Zorvane"))
        [(w, h, pixels)] = props["IconPixmap"]
        self.assertEqual(len(pixels), w * h * 4)
        self.assertGreater(w, 0)
        _, (_, _, children) = call(bus, sender, "/MenuBar", MENU, "GetLayout",
                                   GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))").unpack()
        labels = {p.get("label"): cid for cid, p, _ in children if "label" in p}
        self.assertEqual(list(labels), ["Open Zorvane", "New Project", "Studio", "Quit Zorvane"])
        call(bus, sender, "/StatusNotifierItem", ITEM, "Activate", GLib.Variant("(ii)", (0, 0)))
        call(bus, sender, "/MenuBar", MENU, "Event",
             GLib.Variant("(isvu)", (labels["Quit Zorvane"], "clicked", GLib.Variant("s", ""), 0)))
        wait_until(lambda: proc.poll() is not None, timeout=20, what="the client to quit")
        self.assertEqual(proc.returncode, 0)

    def test_start_up_fails_when_another_client_holds_the_shortcut(self):
        holder = Driver("hotkey")
        self.addCleanup(holder.close)
        holder.take("grabbed")
        proc = self.start_client()
        wait_until(lambda: proc.poll() is not None, timeout=30, what="the client to give up")
        self.assertNotEqual(proc.returncode, 0)
        errors = proc.stderr.read().decode()
        self.assertIn("Failed to setup app: error encountered during setup hook: "
                      "HotKey already registered: control+shift+KeyR", errors)


if __name__ == "__main__":
    unittest.main()
