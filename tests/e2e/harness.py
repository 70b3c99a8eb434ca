"""Runs the client for real: Xvfb, the stand-in site and the client, each
started here and stopped by its PID. Used by the end-to-end tests and by
scripts/run-dev."""

import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEVSITE = os.path.join(ROOT, "tools", "devsite", "devsite.py")
SITE = "https://zorvane.test"


class Timeout(Exception):
    pass


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.1)
    raise Timeout(f"timed out after {timeout}s waiting for {what}")


class Xvfb:
    def __init__(self, width=1920, height=1080):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            number = f.readline().strip()
        if not number:
            self.stop()
            raise RuntimeError("Xvfb gave no display number")
        self.display = ":" + number

    def stop(self):
        stop_process(self.proc)


def free_port():
    import socket
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Devsite:
    """The stand-in site on free ports: the client reaches it by name through
    its proxy, so the ports never show in a URL."""

    def __init__(self, cert_dir, site_port=None, other_port=None, http_port=None, proxy_port=None):
        site_port, other_port = site_port or free_port(), other_port or free_port()
        http_port, proxy_port = http_port or free_port(), proxy_port or free_port()
        self.proxy = f"http://127.0.0.1:{proxy_port}"
        self.site_port = site_port
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(
            ["python3", DEVSITE, "--cert-dir", cert_dir, "--site-port", str(site_port), "--other-port",
             str(other_port), "--http-port", str(http_port), "--proxy-port", str(proxy_port)],
            stdout=subprocess.PIPE, stderr=self.log, text=True)
        line = self.proc.stdout.readline()
        if "ready" not in line:
            self.stop()
            self.log.seek(0)
            raise RuntimeError("the stand-in site did not start: " + self.log.read().decode(errors="replace"))

    def _url(self, path):
        return f"https://127.0.0.1:{self.site_port}{path}"

    def _open(self, path, data=None):
        import ssl
        ctx = ssl.create_default_context()
        ctx.check_hostname = False
        ctx.verify_mode = ssl.CERT_NONE
        req = urllib.request.Request(self._url(path), data=data, method="POST" if data is not None else "GET")
        with urllib.request.urlopen(req, context=ctx, timeout=10) as r:
            return r.read()

    def records(self, kind=None):
        all_records = json.loads(self._open("/__records"))
        return [r for r in all_records if kind is None or r.get("kind") == kind]

    def navigate(self, url):
        """Asks the page showing in the client to go to url (pages poll for it)."""
        self._open("/__next", url.encode())

    def wait_record(self, kind, timeout=20, match=lambda r: True, after=0.0):
        def find():
            for r in self.records(kind):
                if r.get("at", 0) >= after and match(r):
                    return r
            return None
        return wait_for(find, timeout, f"a '{kind}' record")

    def stop(self):
        stop_process(self.proc)


def stop_process(proc, timeout=5):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def opener_env(home):
    """A stand-in default handler for http(s), mailto and tel links: it only
    writes the URL it was given to a file, so nothing real opens."""
    apps = os.path.join(home, "data", "applications")
    os.makedirs(apps, exist_ok=True)
    config = os.path.join(home, "config")
    os.makedirs(config, exist_ok=True)
    opened = os.path.join(home, "opened.txt")
    script = os.path.join(home, "record-open")
    with open(script, "w") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{opened}"\n')
    os.chmod(script, 0o755)
    with open(os.path.join(apps, "zorvane-test-opener.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Test opener\n"
                f"Exec={script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;"
                "x-scheme-handler/mailto;x-scheme-handler/tel;\n")
    with open(os.path.join(config, "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\n")
        for scheme in ("http", "https", "mailto", "tel"):
            f.write(f"x-scheme-handler/{scheme}=zorvane-test-opener.desktop\n")
    return opened


class Client:
    """The client, reaching the stand-in site through its proxy. Isolated (the
    default, for tests): a fresh home and the stand-in link handler."""

    def __init__(self, binary, display, proxy, home, isolated=True, args=()):
        self.home = home
        env = dict(os.environ)
        if isolated:
            self.opened_file = opener_env(home)
            # Private to this home, as the session's own would be (0700): the
            # saved window state and the single-instance socket live there.
            runtime = os.path.join(home, "runtime")
            os.makedirs(runtime, mode=0o700, exist_ok=True)
            for d in (home, runtime, os.path.join(home, "config")):
                os.chmod(d, 0o700)
            env.update({
                "XDG_RUNTIME_DIR": runtime,
                "HOME": home,
                "XDG_DATA_HOME": os.path.join(home, "data"),
                "XDG_CONFIG_HOME": os.path.join(home, "config"),
                "XDG_CACHE_HOME": os.path.join(home, "cache"),
                "XDG_DATA_DIRS": os.path.join(home, "data") + ":/usr/share",
            })
        else:
            self.opened_file = os.devnull
            home = tempfile.mkdtemp(prefix="zorvane-dev-log-")
        env.update({
            "DISPLAY": display,
            # The test names (zorvane.test, other.test) resolve through the stand-in's proxy.
            "https_proxy": proxy, "http_proxy": proxy, "no_proxy": "",
            "GIO_USE_PROXY_RESOLVER": "libproxy",
            "NO_AT_BRIDGE": "1",
        })
        self.env = env
        self.stderr = open(os.path.join(home, "client.log"), "a")
        self.started = time.monotonic()
        self.started_wall = time.time()
        self.proc = subprocess.Popen([binary, *args], env=env, stdout=self.stderr, stderr=self.stderr)

    def opened(self):
        try:
            with open(self.opened_file) as f:
                return [line.strip() for line in f if line.strip()]
        except FileNotFoundError:
            return []

    def peak_rss_kib(self):
        try:
            with open(f"/proc/{self.proc.pid}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1])
        except FileNotFoundError:
            return None
        return None

    def stop(self):
        stop_process(self.proc)
        self.stderr.close()


def x_windows(display, pid):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "."],
                         env=dict(os.environ, DISPLAY=display), capture_output=True, text=True)
    return [w for w in out.stdout.split() if w]


def xdotool(display, *args):
    return subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True, check=True).stdout


def close_window(display, window):
    """Asks a window to close as a window manager's close button does: a
    WM_DELETE_WINDOW message (there is no window manager on the test server)."""
    import ctypes

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError("cannot open display " + display)
    try:
        event = Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = int(window)
        event.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        if not x11.XSendEvent(dpy, int(window), 0, 0, ctypes.byref(event)):
            raise RuntimeError("XSendEvent failed")
        x11.XFlush(dpy)
    finally:
        x11.XCloseDisplay(dpy)


def screenshot(display, path):
    subprocess.run(["import", "-window", "root", path], env=dict(os.environ, DISPLAY=display),
                   check=True, capture_output=True)
    return path


class WmStateStub:
    """Stands in for the part of a window manager that answers _NET_WM_STATE
    requests (the test server has none): it records each request a client
    sends to the root window and writes the asked-for state onto the client's
    window, as a window manager would, so the client sees its state change."""

    ACTIONS = {0: "remove", 1: "add", 2: "toggle"}

    def __init__(self, display):
        import ctypes
        import threading

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("type", ctypes.c_int), ("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        self.ctypes, self.Event = ctypes, Event
        x11 = self.x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XGetAtomName.restype = ctypes.c_void_p
        x11.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XFree.argtypes = [ctypes.c_void_p]
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(Event)]
        x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                        ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError("cannot open display " + display)
        self.wm_state = x11.XInternAtom(self.dpy, b"_NET_WM_STATE", 0)
        x11.XSelectInput(self.dpy, x11.XDefaultRootWindow(self.dpy), 1 << 19)  # SubstructureNotifyMask
        x11.XFlush(self.dpy)
        self.requests = []  # (window, action, [state names])
        self.states = {}  # window -> set of state atoms
        self.lock = threading.Lock()
        self.running = True
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _name(self, atom):
        ptr = self.x11.XGetAtomName(self.dpy, atom)
        name = self.ctypes.string_at(ptr).decode()
        self.x11.XFree(ptr)
        return name

    def _run(self):
        event = self.Event()
        while self.running:
            if not self.x11.XPending(self.dpy):
                time.sleep(0.02)
                continue
            self.x11.XNextEvent(self.dpy, self.ctypes.byref(event))
            msg = event.xclient
            if event.type != 33 or msg.message_type != self.wm_state:  # ClientMessage
                continue
            action = self.ACTIONS.get(msg.data[0], str(msg.data[0]))
            atoms = [a for a in (msg.data[1] & 0xFFFFFFFF, msg.data[2] & 0xFFFFFFFF) if a]
            state = self.states.setdefault(msg.window, set())
            for a in atoms:
                if action == "add" or (action == "toggle" and a not in state):
                    state.add(a)
                else:
                    state.discard(a)
            data = (self.ctypes.c_ulong * max(len(state), 1))(*sorted(state))
            self.x11.XChangeProperty(self.dpy, msg.window, self.wm_state, 4, 32, 0, data, len(state))  # XA_ATOM
            self.x11.XFlush(self.dpy)
            with self.lock:
                self.requests.append((str(msg.window), action, [self._name(a) for a in atoms]))

    def seen(self):
        with self.lock:
            return list(self.requests)

    def stop(self):
        self.running = False
        self.thread.join(5)
        self.x11.XCloseDisplay(self.dpy)
