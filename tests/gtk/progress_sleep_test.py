"""Launcher progress and sleep inhibition as a desktop on the bus sees them:
a listener for the launcher-entry updates and a stand-in screen-saver
service that records the inhibit calls."""

import unittest

from gi.repository import Gio, GLib

from surface_harness import Driver, pump, session_bus, wait_until

SCREENSAVER_XML = """<node><interface name="org.freedesktop.ScreenSaver">
<method name="Inhibit"><arg type="s" direction="in"/><arg type="s" direction="in"/>
<arg type="u" direction="out"/></method>
<method name="UnInhibit"><arg type="u" direction="in"/></method>
</interface></node>"""

APP_URI = "application://app.zorvane.desktop.desktop"


class ScreenSaver:
    """Hands out cookies 1, 2, ...; with reply_after set, answers Inhibit late."""

    def __init__(self, bus, reply_after_ms=0):
        self.bus = bus
        self.calls = []
        self.reply_after_ms = reply_after_ms
        self.next_cookie = 1
        info = Gio.DBusNodeInfo.new_for_xml(SCREENSAVER_XML)
        self.object_id = bus.register_object("/org/freedesktop/ScreenSaver", info.interfaces[0],
                                             self._call, None, None)
        owned = []
        self.name_id = Gio.bus_own_name_on_connection(
            bus, "org.freedesktop.ScreenSaver", Gio.BusNameOwnerFlags.NONE,
            lambda *a: owned.append(True), None)
        wait_until(lambda: owned, what="the screen-saver name")

    def _call(self, conn, sender, path, iface, method, params, invocation):
        self.calls.append((method, params.unpack()))
        if method == "UnInhibit":
            invocation.return_value(None)
            return
        cookie = self.next_cookie
        self.next_cookie += 1
        answer = lambda: invocation.return_value(GLib.Variant("(u)", (cookie,))) or False
        if self.reply_after_ms:
            GLib.timeout_add(self.reply_after_ms, answer)
        else:
            answer()

    def close(self):
        Gio.bus_unown_name(self.name_id)
        self.bus.unregister_object(self.object_id)


class SurfacesTest(unittest.TestCase):
    def setUp(self):
        self.bus = session_bus()
        self.driver = Driver("surfaces")
        self.addCleanup(self.driver.close)
        self.driver.take("ready")

    def run_command(self, command):
        self.driver.send(command)
        line = self.driver.take("done ")
        self.assertEqual(line, "done " + command.split()[0])
        pump(0.1)

    def held(self):
        self.driver.send("held")
        return self.driver.take("held ") == "held yes"

    def test_launcher_updates_carry_the_fraction_and_hide_on_clear(self):
        updates = []
        sub = self.bus.signal_subscribe(
            None, "com.canonical.Unity.LauncherEntry", "Update", None, None,
            Gio.DBusSignalFlags.NONE, lambda *a: updates.append(a[5].unpack()))
        self.addCleanup(self.bus.signal_unsubscribe, sub)
        for command in ["progress 50", "progress 0", "progress 100", "progress 13", "clear"]:
            self.run_command(command)
        wait_until(lambda: len(updates) == 5, what="five updates")
        self.assertEqual(updates, [
            (APP_URI, {"progress": 0.5, "progress-visible": True}),
            (APP_URI, {"progress": 0.0, "progress-visible": True}),
            (APP_URI, {"progress": 1.0, "progress-visible": True}),
            (APP_URI, {"progress": 0.13, "progress-visible": True}),
            (APP_URI, {"progress-visible": False}),
        ])

    def test_prevents_are_not_counted_and_one_allow_releases(self):
        saver = ScreenSaver(self.bus)
        self.addCleanup(saver.close)
        self.run_command("prevent")
        wait_until(self.held, what="the inhibit cookie")
        self.run_command("prevent")
        self.run_command("allow")
        wait_until(lambda: not self.held(), what="the release")
        self.run_command("allow")
        pump(0.2)
        self.assertEqual(saver.calls, [("Inhibit", ("Zorvane", "Exporting a video")), ("UnInhibit", (1,))])
        # And again after a release.
        self.run_command("prevent")
        wait_until(lambda: len(saver.calls) == 3, what="a new inhibit")
        self.assertEqual(saver.calls[2][0], "Inhibit")

    def test_allow_before_the_answer_still_releases(self):
        saver = ScreenSaver(self.bus, reply_after_ms=300)
        self.addCleanup(saver.close)
        self.run_command("prevent")
        self.run_command("allow")
        wait_until(lambda: ("UnInhibit", (1,)) in saver.calls, what="the late cookie to be released")
        self.assertFalse(self.held())
        self.assertEqual([m for m, _ in saver.calls], ["Inhibit", "UnInhibit"])

    def test_without_the_service_every_command_still_completes(self):
        for command in ["prevent", "prevent", "allow", "allow", "prevent"]:
            self.run_command(command)
        self.assertFalse(self.held())


if __name__ == "__main__":
    unittest.main()
