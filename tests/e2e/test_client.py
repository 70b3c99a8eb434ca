#!/usr/bin/env python3
"""End to end: the real client (GTK + WebKitGTK) against the stand-in site,
under a private X server and session bus. One client process serves every
check, in order; each check steers the page through the stand-in site.
test_12 closes it and starts the next one, which restores the window and
serves the checks after it (menu accelerators, the installed desktop entry).

Usage: test_client.py <zorvane-desktop> <certificate dir>
Run it inside dbus-run-session; it starts Xvfb itself."""

import json
import os
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402

SITE = h.SITE
BINARY = CERT_DIR = None
FIGURES = {}


class ClientTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.home = tempfile.mkdtemp(prefix="zorvane-e2e-")
        cls.x = h.Xvfb()
        cls.site = h.Devsite(CERT_DIR)
        cls.client = h.Client(BINARY, cls.x.display, cls.site.proxy, cls.home)
        try:
            cls.login = cls.site.wait_record("load", 60, lambda r: r["url"] == SITE + "/login")
        except h.Timeout:
            cls.login = None
        else:
            FIGURES["start to /login loaded (s)"] = round(cls.login["at"] - cls.client.started_wall, 2)
            cls.main_window = h.wait_for(lambda: h.x_windows(cls.x.display, cls.client.proc.pid), 10,
                                         "the main window")[0]

    @classmethod
    def tearDownClass(cls):
        rss = cls.client.peak_rss_kib()
        if rss:
            FIGURES["peak RSS of the main process (MiB)"] = round(rss / 1024, 1)
        cls.client.stop()
        cls.site.stop()
        cls.x.stop()
        with open(os.path.join(cls.home, "client.log")) as f:
            log = f.read().strip()
        if log:
            print("--- client log (last lines) ---\n" + "\n".join(log.splitlines()[-20:]), file=sys.stderr)

    def setUp(self):
        if self.login is None:
            self.fail("the client never loaded " + SITE + "/login")
        self.assertIsNone(self.client.proc.poll(), "the client has exited")

    def go(self, url, kind="load"):
        """Sends the page to url and waits for the record of its arrival."""
        now = time.time()
        self.site.navigate(url)
        return self.site.wait_record(kind, 30, lambda r: r["url"].startswith(url), after=now)

    def xprop(self, *names):
        return subprocess.run(["xprop", "-id", self.main_window, *names], capture_output=True, text=True,
                              env=dict(os.environ, DISPLAY=self.x.display)).stdout

    def boxes(self):
        return [w for w in h.x_windows(self.x.display, self.client.proc.pid) if w != self.main_window]

    def answer_box(self, key, showing):
        """Answers the newest of the message boxes over the main window (the one
        holding the input) with a key, once `showing` boxes are up."""
        boxes = h.wait_for(lambda: len(self.boxes()) >= showing and self.boxes(), 10, "message boxes")
        box = max(boxes, key=int)
        h.xdotool(self.x.display, "windowfocus", "--sync", box)
        h.xdotool(self.x.display, "key", "--clearmodifiers", key)
        h.wait_for(lambda: box not in self.boxes(), 10, "the box to close")

    def test_01_start_up_reaches_login_with_the_page_scripts(self):
        self.assertEqual(self.login["title"], "Zorvane Login")
        self.assertTrue(self.login["hasApi"])
        # The page's own first script already sees the settled permission.
        self.assertEqual(self.login["notificationPermission"], "denied")

    def test_02_window_geometry_title_and_theme(self):
        geometry = h.xdotool(self.x.display, "getwindowgeometry", self.main_window)
        self.assertIn("Geometry: 1440x900", geometry)
        self.assertIn("Position: 240,90", geometry)  # centred on the 1920x1080 screen
        props = self.xprop("WM_NAME", "WM_NORMAL_HINTS", "_GTK_THEME_VARIANT")
        self.assertIn('WM_NAME(STRING) = "Zorvane"', props)
        self.assertIn("program specified minimum size: 1024 by 640", props)
        self.assertIn('"dark"', props)
        self.assertIn("Icon (32 x 32)", self.xprop("_NET_WM_ICON"))  # the default window icon

    def test_03_bridge_from_the_site(self):
        self.go(SITE + "/test?suite=full")
        results = self.site.wait_record("bridge", 30, lambda r: r["url"].startswith(SITE + "/test"))["results"]
        cases = [
            ("prevent_sleep", {"ok": True, "value": None}),
            ("allow_sleep", {"ok": True, "value": None}),
            ("progress_missing", {"ok": False, "error": "invalid args `progress` for command "
                                  "`set_export_progress`: command set_export_progress missing required key progress"}),
            ("progress_wrong_type", {"ok": False, "error": "invalid args `progress` for command "
                                     "`set_export_progress`: invalid type: string \"half\", expected f64"}),
            ("progress_bytes", {"ok": False, "error": "invalid args `progress` for command `set_export_progress`: "
                                "command set_export_progress expected a value for key progress but the IPC call "
                                "used a bytes payload"}),
            # From the site, the permission check comes before the lookup.
            ("unknown_command", {"ok": False, "error": "Command no_such_command not allowed by ACL"}),
            ("window_state", {"ok": False, "error": "Command plugin:window-state|save_window_state not allowed by ACL"}),
            ("bad_event_name", {"ok": False, "error": "Event name must include only alphanumeric characters, "
                                "`-`, `/`, `:` and `_`."}),
            ("emit", {"ok": True, "value": None}),
            ("echo", {"n": 7}),
            ("notification_permission", "denied"),
            ("permission_assign", "Readonly property"),
        ]
        for name, expected in cases:
            with self.subTest(name):
                self.assertEqual(results[name], expected)
        self.assertFalse(results["opener_file"]["ok"])

    def test_04_record_toggle_reaches_a_page_listener(self):
        # The page of test_03 listens; the recording shortcut is system-wide.
        now = time.time()
        h.xdotool(self.x.display, "key", "ctrl+shift+r")
        record = self.site.wait_record("record-toggle", 10, after=now)
        self.assertIsNone(record["payload"])

    def test_05_blank_link_goes_to_the_opener(self):
        self.site.wait_record("clicked-blank", 10)
        opened = h.wait_for(self.client.opened, 10, "the stand-in default handler")
        self.assertEqual(opened, ["https://example.invalid/terms"])
        self.assertEqual(self.site.records("load")[-1]["url"], SITE + "/test?suite=full")

    def test_06_bridge_decisions_by_origin(self):
        refused = {"ok": False, "error": "Command prevent_sleep not allowed by ACL"}
        cases = [
            ("other host", "https://other.test/test?suite=basic", refused),
            ("https subdomain", "https://app.zorvane.test/test?suite=basic", {"ok": True, "value": None}),
            ("plain http", "http://zorvane.test/test?suite=basic", refused),
        ]
        for name, url, expected in cases:
            with self.subTest(name):
                now = time.time()
                self.site.navigate(url)
                record = self.site.wait_record("bridge", 30, lambda r: r["url"] == url, after=now)
                self.assertEqual(record["results"]["prevent_sleep"], expected)

    def test_07_cross_origin_iframe_reaches_nothing(self):
        now = time.time()
        self.site.navigate(SITE + "/frame")
        tries = self.site.wait_record("iframe", 30, after=now)["tries"]
        self.assertEqual(tries, {"webkit": "undefined", "api": "undefined", "topApi": "SecurityError",
                                 "parentDispatch": "SecurityError"})

    def test_08_alert_and_confirm_are_native_boxes(self):
        now = time.time()
        self.site.navigate(SITE + "/dialogs")
        returned = self.site.wait_record("alert-returned", 30, after=now)
        self.assertEqual(returned["result"], "undefined")  # returned while its box is still up
        self.assertTrue(self.site.wait_record("confirm-type", 10, after=now)["isPromise"])
        # The alert's box and the first confirm's box are both up; answer the newest first.
        self.answer_box("Return", showing=2)  # OK
        self.assertIs(self.site.wait_record("confirm", 10, lambda r: r["n"] == 1, after=now)["answer"], True)
        self.answer_box("Escape", showing=2)  # Cancel
        self.assertIs(self.site.wait_record("confirm", 10, lambda r: r["n"] == 2, after=now)["answer"], False)
        self.answer_box("Return", showing=1)  # the alert's box
        self.assertEqual(self.boxes(), [])

    def test_09_ctrl_wheel_does_not_zoom(self):
        now = time.time()
        self.site.navigate(SITE + "/wheel")
        self.site.wait_record("wheel-ready", 30, after=now)
        h.xdotool(self.x.display, "mousemove", "--window", self.main_window, "600", "500")
        h.xdotool(self.x.display, "keydown", "ctrl", "click", "4", "click", "4", "keyup", "ctrl")
        record = self.site.wait_record("wheel", 10, after=now)
        self.assertEqual(record["after"], record["before"])

    def test_10_offline_page_at_the_local_origin_and_its_retry(self):
        self.site.navigate("zorvane-app://localhost/index.html")
        time.sleep(2)
        h.screenshot(self.x.display, os.path.join(self.home, "offline.png"))
        now = time.time()
        h.xdotool(self.x.display, "windowfocus", "--sync", self.main_window)
        h.xdotool(self.x.display, "key", "Tab", "Return")
        record = self.site.wait_record("load", 20, lambda r: r["url"] == SITE + "/", after=now)
        self.assertEqual(record["title"], "Zorvane Home")

    def test_11_second_launch_hands_its_link_to_the_running_client(self):
        now = time.time()
        started = time.monotonic()
        second = subprocess.run([BINARY, "zorvane://p/studio"], env=self.client.env, timeout=30,
                                capture_output=True, text=True)
        FIGURES["second launch handed over (s)"] = round(time.monotonic() - started, 2)
        self.assertEqual(second.returncode, 0, second.stderr)
        self.assertLess(time.monotonic() - started, 10)
        # The second launch opened no window of its own; the running client's page moved.
        self.site.wait_record("load", 20, lambda r: r["url"] == SITE + "/studio", after=now)
        self.assertIsNone(self.client.proc.poll())
        self.assertEqual(h.x_windows(self.x.display, self.client.proc.pid), [self.main_window])

    def test_12_window_state_is_saved_on_close_and_restored_at_the_next_start(self):
        h.xdotool(self.x.display, "windowmove", "--sync", self.main_window, "100", "50")
        h.xdotool(self.x.display, "windowsize", "--sync", self.main_window, "1200", "800")
        h.close_window(self.x.display, self.main_window)
        h.wait_for(lambda: self.client.proc.poll() is not None, 20, "the client to exit on close")
        self.assertEqual(self.client.proc.returncode, 0)
        self.client.stop()  # already ended; closes its log

        path = os.path.join(self.home, "config", "app.zorvane.desktop", ".window-state.json")
        with open(path) as f:
            text = f.read()
        saved = json.loads(text)
        self.assertEqual(list(saved), ["main"])
        main = saved["main"]
        self.assertEqual({k: main[k] for k in ("width", "height", "x", "y", "maximized", "visible",
                                               "decorated", "fullscreen")},
                         {"width": 1200, "height": 800, "x": 100, "y": 50, "maximized": False,
                          "visible": True, "decorated": True, "fullscreen": False})
        # The file's exact layout: two-space indent, fields in this order, no final newline.
        fields = ["width", "height", "x", "y", "prev_x", "prev_y", "maximized", "visible", "decorated",
                  "fullscreen"]
        layout = '{\n  "main": {\n' + ",\n".join(
            f'    "{k}": {json.dumps(main[k])}' for k in fields) + "\n  }\n}"
        self.assertEqual(text, layout)

        # The next start puts the window back where it was left.
        now = time.time()
        client = h.Client(BINARY, self.x.display, self.site.proxy, self.home)
        type(self).client = client  # stopped by tearDownClass
        self.site.wait_record("load", 60, lambda r: r["url"] == SITE + "/login", after=now)
        window = h.wait_for(lambda: h.x_windows(self.x.display, client.proc.pid), 10, "the main window")[0]
        geometry = h.wait_for(lambda: (g := h.xdotool(self.x.display, "getwindowgeometry", window))
                              and "Position: 100,50" in g and g, 10, "the saved position")
        self.assertIn("Geometry: 1200x800", geometry)

    # From here on the client is the one test_12 started.

    def window(self):
        return h.wait_for(lambda: h.x_windows(self.x.display, self.client.proc.pid), 10, "the main window")[0]

    def keys(self, *keys):
        """Presses keys with the web view holding the focus, so the window's
        accelerators see them as a user's presses would."""
        h.xdotool(self.x.display, "windowfocus", "--sync", self.window())
        h.xdotool(self.x.display, "key", "--delay", "40", *keys)

    def probe(self, path="/help"):
        """Shows path and runs a script in it (a javascript: URL, taken by the
        page's own /__next poll) that records the page's innerWidth whenever it
        changes and keeps following /__next. Returns the first record."""
        self.go(SITE + path)
        script = """(() => {
          let last = '';
          const tick = async () => {
            const v = { inner: innerWidth };
            if (JSON.stringify(v) !== last) {
              last = JSON.stringify(v);
              await window.devsiteRecord('probe', v);
            }
            try {
              const next = await (await fetch('/__next', { cache: 'no-store' })).text();
              if (next) { location.href = next; return; }
            } catch (e) { /* keep polling */ }
            setTimeout(tick, 100);
          };
          tick();
        })()"""
        now = time.time()
        self.site.navigate("javascript:void(" + urllib.parse.quote(script) + ")")
        return self.site.wait_record("probe", 20, after=now)

    def test_13_menu_accelerators_navigate(self):
        self.go(SITE + "/library")
        for keys, path in [("ctrl+n", "/studio"), ("ctrl+comma", "/settings")]:
            with self.subTest(keys):
                now = time.time()
                self.keys(keys)
                record = self.site.wait_record("load", 20, lambda r: r["url"].startswith(SITE), after=now)
                self.assertEqual(record["url"], SITE + path)

    def test_14_zoom_steps_clamp_and_reset(self):
        start = self.probe()
        width = start["inner"]
        cases = [
            ("twenty zoom-ins reach the largest factor", ["ctrl+plus"] * 20, 3.0),
            ("further zoom-ins stay there; a zoom-out steps down from it", ["ctrl+plus"] * 5 + ["ctrl+minus"], 2.9),
            ("actual size", ["ctrl+0"], 1.0),
            ("zoom-outs stop at the smallest factor", ["ctrl+minus"] * 12, 0.5),
            ("a zoom-in steps up from it", ["ctrl+plus"], 0.6),
            ("actual size again", ["ctrl+0"], 1.0),
        ]
        for name, keys, factor in cases:
            with self.subTest(name):
                now = time.time()
                self.keys(*keys)
                expected = width / factor
                # The page's CSS viewport shrinks by the factor.
                self.site.wait_record("probe", 20, lambda r: abs(r["inner"] - expected) <= 1, after=now)

    def test_15_reload_loads_the_page_once_more(self):
        url = SITE + "/account"
        self.go(url)
        before = len([r for r in self.site.records("load") if r["url"] == url])
        now = time.time()
        self.keys("ctrl+r")
        self.site.wait_record("load", 20, lambda r: r["url"] == url, after=now)
        time.sleep(1)  # a second reload would show by now
        after = [r["url"] for r in self.site.records("load") if r["at"] >= now]
        self.assertEqual(after, [url])
        self.assertEqual(len([r for r in self.site.records("load") if r["url"] == url]), before + 1)

    def test_16_f11_toggles_full_screen(self):
        # With no window manager on the test server, a stand-in answers the
        # client's full-screen requests by setting the window's _NET_WM_STATE.
        wm = h.WmStateStub(self.x.display)
        self.addCleanup(wm.stop)
        window = self.window()
        self.assertNotIn("_NET_WM_STATE_FULLSCREEN", self.xprop_of(window, "_NET_WM_STATE"))
        for n, action in [(1, "add"), (2, "remove"), (3, "add"), (4, "remove")]:
            with self.subTest(press=n):
                self.keys("F11")
                h.wait_for(lambda: len(wm.seen()) >= n, 10, "a _NET_WM_STATE request")
                self.assertEqual(wm.seen()[n - 1], (window, action, ["_NET_WM_STATE_FULLSCREEN"]))
                h.wait_for(lambda: ("_NET_WM_STATE_FULLSCREEN" in self.xprop_of(window, "_NET_WM_STATE"))
                           == (action == "add"), 10, "the window state")
                time.sleep(0.5)  # for the client to read back the state before the next press
        self.assertEqual(len(wm.seen()), 4)

    def test_17_installed_desktop_entry_hands_a_link_to_the_running_client(self):
        script = os.path.join(os.path.dirname(BINARY), "packaging", "linux", "cmake_install.cmake")
        if not os.path.exists(script):
            self.skipTest("no packaging install script next to the client")
        prefix = os.path.join(self.home, "prefix")
        subprocess.run(["cmake", "-DCMAKE_INSTALL_PREFIX=" + prefix, "-P", script], check=True,
                       capture_output=True)
        apps = os.path.join(prefix, "share", "applications")
        entry_name = "app.zorvane.desktop.desktop"
        with open(os.path.join(apps, entry_name)) as f:
            entry = f.read()
        self.assertIn("MimeType=x-scheme-handler/zorvane;", entry.splitlines())
        exec_line = next(line for line in entry.splitlines() if line.startswith("Exec="))
        self.assertRegex(exec_line, r'^Exec="[^"]*/lib/zorvane-desktop/zorvane-desktop" %u$')
        # The entry names the binary under the prefix chosen at configure time;
        # point it at the copy installed here, keeping the rest of the entry.
        installed = os.path.join(prefix, "lib", "zorvane-desktop", "zorvane-desktop")
        with open(os.path.join(apps, entry_name), "w") as f:
            f.write(entry.replace(exec_line, f'Exec="{installed}" %u'))
        config = os.path.join(self.home, "gio-config")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "mimeapps.list"), "w") as f:
            f.write(f"[Default Applications]\nx-scheme-handler/zorvane={entry_name}\n")
        env = dict(self.client.env, XDG_DATA_DIRS=os.path.join(prefix, "share"),
                   XDG_DATA_HOME=os.path.join(self.home, "gio-data"), XDG_CONFIG_HOME=config)
        self.go(SITE + "/library")
        now = time.time()
        opened = subprocess.run(["gio", "open", "zorvane://p/studio"], env=env, timeout=30,
                                capture_output=True, text=True)
        self.assertEqual(opened.returncode, 0, opened.stderr)
        self.site.wait_record("load", 20, lambda r: r["url"] == SITE + "/studio", after=now)
        self.assertEqual(h.x_windows(self.x.display, self.client.proc.pid), [self.window()])

    def xprop_of(self, window, *names):
        return subprocess.run(["xprop", "-id", window, *names], capture_output=True, text=True,
                              env=dict(os.environ, DISPLAY=self.x.display)).stdout


def main():
    global BINARY, CERT_DIR
    BINARY, CERT_DIR = sys.argv[1], sys.argv[2]
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    for name, value in FIGURES.items():
        print(f"figure: {name}: {value}")
    passed = result.testsRun - len(result.failures) - len(result.errors) - len(result.skipped)
    print(f"{passed} passed, {len(result.failures) + len(result.errors)} failed")
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
