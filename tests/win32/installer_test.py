#!/usr/bin/env python3
"""Builds the installer with NSIS, installs silently under Wine, checks the
URL-scheme registration under HKCU\\Software\\Classes\\zorvane, uninstalls
silently and checks that it is gone. Needs the prefix that scripts/test-windows
prepares (WINEPREFIX, wineserver running). Prints 'N passed, N failed'.

Usage: installer_test.py installer.nsi zorvane_desktop.exe WORK_DIR
"""
import os
import re
import subprocess
import sys

failures = []
passed = 0
KEY = r"HKCU\Software\Classes\zorvane"
INSTALL_DIR = r"C:\ZorvaneTest"
EXE = INSTALL_DIR + r"\zorvane_desktop.exe"


def check(ok, what):
    global passed
    if ok:
        passed += 1
    else:
        failures.append(what)
        print("FAILED:", what)


def wine(*args):
    return subprocess.run(["wine", *args], stdin=subprocess.DEVNULL, capture_output=True, timeout=120)


def query(key):
    """{value name: (type, data)} of one key, or None when it does not exist."""
    r = wine("reg", "query", key)
    if r.returncode != 0:
        return None
    values = {}
    for line in r.stdout.decode("utf-8", "replace").replace("\r", "").split("\n"):
        # "    <name>    <type>    <data>": fields apart by four spaces.
        m = re.match(r"^\s+(.*?)\s+(REG_\w+)(?: {4}(.*))?$", line)
        if m:
            values[m.group(1)] = (m.group(2), m.group(3) or "")
    return values


def main(nsi, exe, work):
    os.makedirs(work, exist_ok=True)
    setup = os.path.join(work, "zorvane-setup.exe")
    r = subprocess.run(["makensis", "-V2", f"-DEXE={exe}", f"-DOUT={setup}", nsi], capture_output=True)
    check(r.returncode == 0, "makensis: " + r.stdout.decode()[-400:] + r.stderr.decode()[-400:])
    if r.returncode != 0:
        return finish()

    check(query(KEY) is None, "no registration before install")

    r = wine(setup, "/S", "/D=" + INSTALL_DIR)
    check(r.returncode == 0, f"silent install exit {r.returncode}")

    default = "(Default)"
    root = query(KEY) or {}
    check(root.get(default) == ("REG_SZ", "URL:app.zorvane.desktop protocol"), f"scheme default {root}")
    check(root.get("URL Protocol") == ("REG_SZ", ""), f"URL Protocol {root}")
    icon = query(KEY + r"\DefaultIcon") or {}
    check(icon.get(default) == ("REG_SZ", EXE + ",0"), f"DefaultIcon {icon}")
    command = query(KEY + r"\shell\open\command") or {}
    check(command.get(default) == ("REG_SZ", f'"{EXE}" "%1"'), f"open command {command}")

    r = wine(INSTALL_DIR + r"\uninstall.exe", "/S", "_?=" + INSTALL_DIR)
    check(r.returncode == 0, f"silent uninstall exit {r.returncode}")
    check(query(KEY) is None, "registration removed by uninstall")
    return finish()


def finish():
    print(f"{passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
