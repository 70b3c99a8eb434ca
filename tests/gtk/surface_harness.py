"""Shared pieces of the surface tests: the driver process, and waiting while
this process's own bus objects keep being served."""

import os
import subprocess
import time

from gi.repository import Gio, GLib

DRIVER = os.environ.get("ZORVANE_GTK_DRIVER", "")


def pump(seconds=0.0):
    """Serves this process's bus objects for a while (at least one round)."""
    ctx = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while ctx.iteration(False):
            pass
        if time.monotonic() >= end:
            return
        time.sleep(0.01)


def wait_until(predicate, timeout=10.0, what="condition"):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        pump()
        value = predicate()
        if value:
            return value
        time.sleep(0.01)
    raise AssertionError("timed out waiting for " + what)


class Driver:
    """The driver program in one mode; its stdout lines are collected."""

    def __init__(self, mode):
        self.proc = subprocess.Popen([DRIVER, mode], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE)
        os.set_blocking(self.proc.stdout.fileno(), False)
        self.lines = []
        self._partial = ""

    def _read(self):
        try:
            chunk = os.read(self.proc.stdout.fileno(), 65536)
        except BlockingIOError:
            return
        if chunk:
            self._partial += chunk.decode()
            *done, self._partial = self._partial.split("\n")
            self.lines.extend(done)

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()

    def take(self, prefix, timeout=10.0):
        """Waits for the next line starting with prefix, removes and returns it."""
        def find():
            self._read()
            for i, line in enumerate(self.lines):
                if line.startswith(prefix):
                    return self.lines.pop(i)
            return None
        return wait_until(find, timeout, "a line starting with %r (have %r)" % (prefix, self.lines))

    def settle(self, seconds=0.3):
        """Everything the driver printed within the next moment."""
        pump(seconds)
        self._read()
        lines, self.lines = self.lines, []
        return lines

    def wait_exit(self, timeout=10.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            pump()
            if self.proc.poll() is not None:
                self._read()
                return self.proc.returncode
            time.sleep(0.02)
        raise AssertionError("driver did not exit")

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()  # the driver we started, by its own handle
        self.proc.wait()
        self.proc.stdin.close()
        self.proc.stdout.close()


def session_bus():
    return Gio.bus_get_sync(Gio.BusType.SESSION, None)


def call(bus, name, path, interface, method, args=None, reply=None):
    return bus.call_sync(name, path, interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 5000, None)
