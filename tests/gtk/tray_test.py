"""The tray item on a private session bus, seen by a test watcher: what a
panel reads, what its clicks deliver, and re-registration when the panel
comes back."""

import unittest

from gi.repository import Gio, GLib

from surface_harness import Driver, call, session_bus, wait_until

WATCHER_XML = """<node><interface name="org.kde.StatusNotifierWatcher">
<method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
<property name="RegisteredStatusNotifierItems" type="as" access="read"/>
<property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
<property name="ProtocolVersion" type="i" access="read"/>
</interface></node>"""

ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"


class Watcher:
    """Owns org.kde.StatusNotifierWatcher; records (sender, service) registrations."""

    def __init__(self, bus):
        self.bus = bus
        self.registrations = []
        info = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML)
        self.object_id = bus.register_object(
            "/StatusNotifierWatcher", info.interfaces[0], self._call, self._get, None)
        self.name_id = None

    def _call(self, conn, sender, path, iface, method, params, invocation):
        self.registrations.append((sender, params.unpack()[0]))
        invocation.return_value(None)

    def _get(self, conn, sender, path, iface, prop):
        return {"RegisteredStatusNotifierItems": GLib.Variant("as", []),
                "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
                "ProtocolVersion": GLib.Variant("i", 0)}[prop]

    def appear(self):
        owned = []
        self.name_id = Gio.bus_own_name_on_connection(
            self.bus, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE,
            lambda *a: owned.append(True), None)
        wait_until(lambda: owned, what="the watcher name")

    def vanish(self):
        Gio.bus_unown_name(self.name_id)
        self.name_id = None

    def close(self):
        if self.name_id is not None:
            self.vanish()
        self.bus.unregister_object(self.object_id)


def unique_name(bus, well_known):
    return call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "GetNameOwner", GLib.Variant("(s)", (well_known,)), "(s)").unpack()[0]


class TrayTest(unittest.TestCase):
    def setUp(self):
        self.bus = session_bus()
        self.watcher = Watcher(self.bus)
        self.addCleanup(self.watcher.close)

    def start_driver(self):
        driver = Driver("tray")
        self.addCleanup(driver.close)
        service = driver.take("ready ").split(" ", 1)[1]
        return driver, service

    def test_panel_reads_clicks_and_quits_through_the_item(self):
        self.watcher.appear()
        driver, service = self.start_driver()
        wait_until(lambda: self.watcher.registrations, what="registration")
        sender, registered = self.watcher.registrations[0]
        self.assertEqual(registered, service)
        self.assertTrue(service.startswith("org.kde.StatusNotifierItem-"))
        # Keyed by sender and path, as a panel keys its items.
        self.assertEqual(unique_name(self.bus, service), sender)

        props = call(self.bus, sender, "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
                     "GetAll", GLib.Variant("(s)", (ITEM,)), "(a{sv})").unpack()[0]
        self.assertEqual(props["Id"], "main-tray")
        self.assertEqual(props["ToolTip"][2], "Zorvane")
        self.assertEqual(props["Status"], "Active")
        self.assertFalse(props["ItemIsMenu"])
        self.assertEqual(props["Menu"], "/MenuBar")
        [(w, h, pixels)] = props["IconPixmap"]
        self.assertEqual((w, h, bytes(pixels)), (2, 1, bytes([4, 1, 2, 3, 8, 5, 6, 7])))

        # A left click: the core gets the button's release (and its press).
        call(self.bus, sender, "/StatusNotifierItem", ITEM, "Activate", GLib.Variant("(ii)", (10, 20)))
        self.assertEqual(driver.take("icon "), "icon main-tray left down 10 20")
        self.assertEqual(driver.take("icon "), "icon main-tray left up 10 20")

        # A host that shows no menu itself asks the item to.
        call(self.bus, sender, "/StatusNotifierItem", ITEM, "ContextMenu", GLib.Variant("(ii)", (5, 6)))
        self.assertEqual(driver.take("icon "), "icon main-tray right down 5 6")
        self.assertEqual(driver.take("icon "), "icon main-tray right up 5 6")

        revision, (root, root_props, children) = call(
            self.bus, sender, "/MenuBar", MENU, "GetLayout",
            GLib.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))").unpack()
        self.assertEqual(root, 0)
        self.assertEqual(root_props.get("children-display"), "submenu")
        entries = [(cid, p.get("label"), p.get("type", "standard")) for cid, p, _ in children]
        self.assertEqual([(label, kind) for _, label, kind in entries], [
            ("Open Zorvane", "standard"), ("New Project", "standard"), ("Studio", "standard"),
            (None, "separator"), ("Quit Zorvane", "standard")])
        ids = [cid for cid, _, _ in entries]

        # Only "clicked" on a plain item reaches the core.
        for cid, expected in zip(ids[:3], ["tray-open", "tray-new", "tray-studio"]):
            call(self.bus, sender, "/MenuBar", MENU, "Event",
                 GLib.Variant("(isvu)", (cid, "clicked", GLib.Variant("s", ""), 0)))
            self.assertEqual(driver.take("menu "), "menu " + expected)
        for cid, event in [(ids[0], "hovered"), (ids[3], "clicked")]:
            call(self.bus, sender, "/MenuBar", MENU, "Event",
                 GLib.Variant("(isvu)", (cid, event, GLib.Variant("s", ""), 0)))
        with self.assertRaises(GLib.Error):
            call(self.bus, sender, "/MenuBar", MENU, "Event",
                 GLib.Variant("(isvu)", (99, "clicked", GLib.Variant("s", ""), 0)))
        self.assertEqual([l for l in driver.settle() if l.startswith("menu ")], [])

        # The panel restarts: the item registers again with the new watcher.
        self.watcher.vanish()
        wait_until(lambda: (driver.send("registered"), driver.take("registered "))[1] == "registered no",
                   what="the item to notice the watcher left")
        self.watcher.appear()
        wait_until(lambda: len(self.watcher.registrations) == 2, what="a second registration")
        self.assertEqual(self.watcher.registrations[1][1], service)

        call(self.bus, sender, "/MenuBar", MENU, "Event",
             GLib.Variant("(isvu)", (ids[4], "clicked", GLib.Variant("s", ""), 0)))
        self.assertEqual(driver.take("menu "), "menu tray-quit")
        self.assertEqual(driver.wait_exit(), 0)

    def test_comes_up_without_a_watcher_and_registers_once_one_appears(self):
        driver, service = self.start_driver()
        driver.send("registered")
        self.assertEqual(driver.take("registered "), "registered no")
        self.watcher.appear()
        wait_until(lambda: self.watcher.registrations, what="registration")
        self.assertEqual(self.watcher.registrations[0][1], service)
        wait_until(lambda: (driver.send("registered"), driver.take("registered "))[1] == "registered yes",
                   what="the item to take the watcher's answer")


if __name__ == "__main__":
    unittest.main()
