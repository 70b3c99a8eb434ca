#!/usr/bin/env python3
"""Starts the stand-in site and the client against it (used by scripts/run-dev).

run_client.py <zorvane-desktop> <certificate dir> [--headless <screenshot.png>]

With --headless: runs on a private Xvfb, waits for the site's /login page,
saves a screenshot of the screen, prints its path and stops what it started.
Otherwise runs on $DISPLAY until the client exits."""

import argparse
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
import harness as h  # noqa: E402


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("cert_dir")
    ap.add_argument("--headless", metavar="SCREENSHOT")
    args = ap.parse_args()

    x = h.Xvfb() if args.headless else None
    display = x.display if x else os.environ["DISPLAY"]
    site = h.Devsite(args.cert_dir)
    home = tempfile.mkdtemp(prefix="zorvane-dev-") if args.headless else os.environ.get("HOME", "/tmp")
    client = None
    try:
        if args.headless:
            client = h.Client(args.binary, display, site.proxy, home)
        else:
            client = h.Client(args.binary, display, site.proxy, home, isolated=False)
        record = site.wait_record("load", 120, lambda r: r["url"] == h.SITE + "/login")
        print(f"client up: {h.SITE}/login loaded after {record['at'] - client.started_wall:.2f} s", flush=True)
        if not args.headless:
            client.proc.wait()
            return 0
        time.sleep(2)  # let the page paint
        path = os.path.abspath(args.headless)
        h.screenshot(display, path)
        print(path)
        return 0
    finally:
        if client:
            client.stop()
        site.stop()
        if x:
            x.stop()


if __name__ == "__main__":
    sys.exit(main())
