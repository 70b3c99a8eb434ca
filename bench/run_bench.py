#!/usr/bin/env python3
"""Runs the client and the bare engine program against the stand-in site and
prints the benchmark table. Started by scripts/bench, inside a private session
bus; it starts its own X server and stand-in site and stops both by PID.

  (a) start-up: exec to the page's load record, interleaved runs, fresh profile
      folders and a fresh URL (for the bare program) every run
  (b) bridge round trip: awaited page calls, client vs the engine's script messages
  (c) second launch handing over to a running client, vs /bin/true
  (d) peak RSS of the main process once the page has loaded
  (e) URL parsing and access decisions (access_bench), when given
"""

import argparse
import json
import os
import re
import shutil
import signal
import socket
import ssl
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEVSITE = os.path.join(ROOT, "tools", "devsite", "devsite.py")
SITE_HOST = "zorvane.test"
START_PATH = "/login"  # the client's start path (config/zorvane.json)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def stop(proc, timeout=5):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def wait_for(predicate, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)
    raise TimeoutError(f"timed out after {timeout}s waiting for {what}")


class Xvfb:
    def __init__(self):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            self.display = ":" + f.readline().strip()


class Site:
    def __init__(self, cert_dir):
        self.port = free_port()
        proxy_port = free_port()
        self.proxy = f"http://127.0.0.1:{proxy_port}"
        self.proc = subprocess.Popen(
            ["python3", DEVSITE, "--cert-dir", cert_dir, "--site-port", str(self.port),
             "--other-port", str(free_port()), "--http-port", str(free_port()),
             "--proxy-port", str(proxy_port)],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        if "ready" not in self.proc.stdout.readline():
            raise RuntimeError("the stand-in site did not start")
        self.ctx = ssl.create_default_context()
        self.ctx.check_hostname = False
        self.ctx.verify_mode = ssl.CERT_NONE

    def _open(self, path, data=None):
        req = urllib.request.Request(f"https://127.0.0.1:{self.port}{path}", data=data,
                                     method="POST" if data is not None else "GET")
        with urllib.request.urlopen(req, context=self.ctx, timeout=10) as r:
            return r.read()

    def records(self, kind, after):
        return [r for r in json.loads(self._open("/__records"))
                if r.get("kind") == kind and r.get("at", 0) >= after]

    def wait_record(self, kind, after, timeout=60):
        return wait_for(lambda: (self.records(kind, after) or [None])[0], timeout, f"a '{kind}' record")

    def navigate(self, url):
        self._open("/__next", url.encode())


class Program:
    """One run of a program with a profile of its own (config, cache, data, runtime)."""

    def __init__(self, argv, display, proxy, home=None):
        self.home = home or tempfile.mkdtemp(prefix="zorvane-bench-")
        runtime = os.path.join(self.home, "run")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env = dict(os.environ)
        self.env.update({
            "DISPLAY": display, "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, "config"),
            "XDG_CACHE_HOME": os.path.join(self.home, "cache"),
            "XDG_DATA_HOME": os.path.join(self.home, "data"),
            "XDG_RUNTIME_DIR": runtime,
            "https_proxy": proxy, "http_proxy": proxy, "no_proxy": "",
            "GIO_USE_PROXY_RESOLVER": "libproxy", "NO_AT_BRIDGE": "1",
        })
        self.log = open(os.path.join(self.home, "log"), "w")
        self.started = time.time()
        self.proc = subprocess.Popen(argv, env=self.env, stdout=self.log, stderr=self.log)

    def peak_rss_kib(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return None

    def stop(self):
        stop(self.proc)
        self.log.close()
        shutil.rmtree(self.home, ignore_errors=True)


def median(values):
    return statistics.median(values) if values else float("nan")


def p99(values):
    v = sorted(values)
    return v[min(len(v) - 1, int(0.99 * len(v)))] if v else float("nan")


def startup_and_memory(args, x, site):
    """(a) and (d): interleaved launches; each is timed to its page's load record."""
    times = {"client": [], "bare": []}
    rss = {"client": [], "bare": []}
    pairs = []
    for i in range(args.runs):
        order = ["client", "bare"] if i % 2 == 0 else ["bare", "client"]
        pair = {}
        for who in order:
            if who == "client":
                argv = [args.client]
            else:
                url = f"https://{SITE_HOST}{START_PATH}?run={i}-{time.time_ns()}"
                argv = [args.bare, url, args.cert, SITE_HOST]
            prog = Program(argv, x.display, site.proxy)
            try:
                record = site.wait_record("load", prog.started)
                took = record["at"] - prog.started
                time.sleep(0.5)  # let the first paint and the load's aftermath settle
                rss[who].append(prog.peak_rss_kib())
            finally:
                prog.stop()
            times[who].append(took)
            pair[who] = took
        pairs.append(pair["client"] / pair["bare"])
        print(f"  start-up run {i + 1}/{args.runs}: client {pair['client'] * 1000:.0f} ms, "
              f"bare {pair['bare'] * 1000:.0f} ms", file=sys.stderr)
    return times, pairs, rss


def round_trip(args, x, site):
    """(b): the same page, ?calls=N awaited calls, in each program, interleaved."""
    results = {"client": [], "bare": []}
    for i in range(args.roundtrip_runs):
        for who in (["client", "bare"] if i % 2 == 0 else ["bare", "client"]):
            url = f"https://{SITE_HOST}/bench?calls={args.calls}&run={i}-{time.time_ns()}"
            if who == "client":
                prog = Program([args.client], x.display, site.proxy)
            else:
                prog = Program([args.bare, url, args.cert, SITE_HOST], x.display, site.proxy)
            try:
                site.wait_record("load", prog.started)
                if who == "client":
                    site.navigate(url)
                record = site.wait_record("bench-roundtrip", prog.started, timeout=600)
            finally:
                prog.stop()
            if "error" in record:
                raise RuntimeError(f"round trip in the {who}: {record['error']}")
            results[who].append(record)
            print(f"  round trip run {i + 1}/{args.roundtrip_runs} {who}: "
                  f"{record['calls_per_s']:.0f} calls/s", file=sys.stderr)
    return results


def second_launch(args, x, site):
    """(c): a running client; later launches hand a link over and exit. Interleaved with /bin/true."""
    first = Program([args.client], x.display, site.proxy)
    times = {"client": [], "true": []}
    try:
        site.wait_record("load", first.started)
        env = first.env
        for i in range(args.launches):
            for who in (["client", "true"] if i % 2 == 0 else ["true", "client"]):
                argv = [args.client, f"zorvane://p/bench/{i}"] if who == "client" else ["/bin/true"]
                t = time.perf_counter()
                done = subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                times[who].append(time.perf_counter() - t)
                if done.returncode != 0:
                    raise RuntimeError(f"{argv[0]} exited with {done.returncode}")
        if first.proc.poll() is not None:
            raise RuntimeError("the first client ended during the second launches")
    finally:
        first.stop()
    return times


def access(args):
    out = subprocess.run([args.access_bench], capture_output=True, text=True, check=True).stdout
    figures = {}
    if m := re.search(r"([\d.]+) ns\s+per decision over the mix", out):
        figures["decision_ns"] = float(m.group(1))
    if m := re.search(r"zorvane::url::parse\s+([\d.]+) parses/s", out):
        figures["ours"] = float(m.group(1))
    if m := re.search(r"g_uri_parse\s+([\d.]+) parses/s", out):
        figures["glib"] = float(m.group(1))
    return figures, out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--client", required=True)
    ap.add_argument("--bare", required=True)
    ap.add_argument("--cert-dir", required=True)
    ap.add_argument("--access-bench")
    ap.add_argument("--runs", type=int, default=20)
    ap.add_argument("--calls", type=int, default=10000)
    ap.add_argument("--roundtrip-runs", type=int, default=3)
    ap.add_argument("--launches", type=int, default=20)
    ap.add_argument("--only", default="abcde", help="which parts to run, e.g. 'ac'")
    args = ap.parse_args()
    args.cert = os.path.join(args.cert_dir, "cert.pem")

    rows = []
    x = Xvfb()
    site = None
    try:
        site = Site(args.cert_dir)
        if "a" in args.only or "d" in args.only:
            times, pairs, rss = startup_and_memory(args, x, site)
            c, b = median(times["client"]), median(times["bare"])
            rows.append(("(a) start-up, exec to page loaded (median)",
                         f"{c * 1000:.0f} ms", f"{b * 1000:.0f} ms",
                         f"{median(pairs):.3f} (pairwise); {c / b:.3f} (medians)", "<= 1.03"))
            rc, rb = median(rss["client"]) / 1024, median(rss["bare"]) / 1024
            rows.append(("(d) peak RSS of the main process after load (median)",
                         f"{rc:.1f} MiB", f"{rb:.1f} MiB", f"{rc - rb:+.1f} MiB", "<= +8 MiB"))
        if "b" in args.only:
            rt = round_trip(args, x, site)
            mid = {who: sorted(rt[who], key=lambda r: r["calls_per_s"])[len(rt[who]) // 2] for who in rt}
            rows.append((f"(b) round trip, {args.calls} awaited calls: calls/s (median run)",
                         f"{mid['client']['calls_per_s']:.0f}", f"{mid['bare']['calls_per_s']:.0f}",
                         f"{mid['bare']['calls_per_s'] / mid['client']['calls_per_s']:.3f} (time)",
                         "<= 1.15"))
            rows.append(("    per call, median / p99 of 50-call batches",
                         f"{mid['client']['median_ms'] * 1000:.0f} / {mid['client']['p99_ms'] * 1000:.0f} us",
                         f"{mid['bare']['median_ms'] * 1000:.0f} / {mid['bare']['p99_ms'] * 1000:.0f} us",
                         "", ""))
        if "c" in args.only:
            sl = second_launch(args, x, site)
            c, t = median(sl["client"]), median(sl["true"])
            rows.append(("(c) second launch, whole process (median)", f"{c * 1000:.2f} ms",
                         f"{t * 1000:.2f} ms (/bin/true)", f"{c / t:.2f}", "<= 10"))
    finally:
        if site:
            stop(site.proc)
        stop(x.proc)
    if "e" in args.only and args.access_bench:
        figures, _ = access(args)
        if "ours" in figures and "glib" in figures:
            rows.append(("(e) URL parses/s, conformance inputs", f"{figures['ours']:.0f}",
                         f"{figures['glib']:.0f} (g_uri_parse)",
                         f"{figures['ours'] / figures['glib']:.2f} (speed)", "> 1"))
        if "decision_ns" in figures:
            rows.append(("(e) access decision", f"{figures['decision_ns']:.0f} ns", "", "", ""))

    header = ("figure", "client", "baseline", "ratio", "goal")
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(5)]
    line = lambda r: "| " + " | ".join(str(r[i]).ljust(widths[i]) for i in range(5)) + " |"
    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))


if __name__ == "__main__":
    main()
