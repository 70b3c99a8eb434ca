#!/usr/bin/env python3
"""A local stand-in for the hosted site, for development and end-to-end tests.

Serves, on 127.0.0.1 only:
  * the site over https (default port 8443), reached as https://zorvane.test
    and https://<sub>.zorvane.test;
  * a second origin over https (default port 8444), reached as https://other.test;
  * the site over plain http (default port 8080), reached as http://zorvane.test;
  * a proxy (default port 8888) that maps those names to the ports above.
    The client is pointed at it with https_proxy/http_proxy, which is how the
    test names resolve without touching the system's host table. Names it does
    not know are refused, so nothing leaves the machine.

The certificate (one, naming every test host) is made at start with openssl
when --cert-dir holds none. Pages record what happened with POST /__record;
tests read GET /__records and steer the current page with POST /__next.
"""

import argparse
import json
import os
import select
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

HERE = os.path.dirname(os.path.abspath(__file__))
STATIC = os.path.join(HERE, "static")
SITE_HOST = "zorvane.test"
OTHER_HOST = "other.test"
CERT_NAMES = [SITE_HOST, "app." + SITE_HOST, OTHER_HOST]

# Routes of the site that the menu and the tray open, and the pages tests use.
ROUTES = ["/", "/login", "/studio", "/library", "/saves", "/settings", "/account", "/help",
          "/pricing", "/changelog", "/community"]


class Store:
    def __init__(self):
        self.lock = threading.Lock()
        self.records = []
        self.next_urls = []

    def add(self, record):
        with self.lock:
            record["at"] = time.time()
            self.records.append(record)

    def all(self):
        with self.lock:
            return list(self.records)

    def push_next(self, url):
        with self.lock:
            self.next_urls.append(url)

    def pop_next(self):
        with self.lock:
            return self.next_urls.pop(0) if self.next_urls else ""


STORE = Store()


def page(title, body, scripts=()):
    tags = "".join(f'<script src="/static/{s}"></script>' for s in scripts)
    return f"""<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>{title}</title>
<style>body{{background:#111827;color:#e5e7eb;font-family:sans-serif;padding:32px}}
a{{color:#22d3ee}}</style></head>
<body><h1>{title}</h1>{body}
<script src="/static/common.js"></script>{tags}</body></html>"""


class Handler(BaseHTTPRequestHandler):
    server_version = "devsite/1"
    other_origin = ""  # set per server

    def log_message(self, fmt, *args):
        if os.environ.get("DEVSITE_VERBOSE"):
            sys.stderr.write("devsite: " + fmt % args + "\n")

    def send(self, status, body, content_type="text/html; charset=utf-8"):
        data = body.encode() if isinstance(body, str) else body
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-store")
        self.send_header("Access-Control-Allow-Origin", "*")
        self.end_headers()
        self.wfile.write(data)

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length else b""
        path = urlsplit(self.path).path
        if path == "/__record":
            try:
                record = json.loads(raw or b"{}")
            except ValueError:
                record = {"kind": "malformed", "raw": raw.decode(errors="replace")}
            STORE.add(record)
            return self.send(204, b"")
        if path == "/__next":
            STORE.push_next(raw.decode())
            return self.send(204, b"")
        if path == "/api/auth/logout":
            STORE.add({"kind": "logout", "method": "POST", "host": self.headers.get("Host")})
            return self.send(200, "{}", "application/json")
        return self.send(404, "not found", "text/plain")

    def do_GET(self):
        parts = urlsplit(self.path)
        path = parts.path
        if path == "/__records":
            return self.send(200, json.dumps(STORE.all()), "application/json")
        if path == "/__next":
            return self.send(200, STORE.pop_next(), "text/plain")
        if path.startswith("/static/"):
            name = os.path.basename(path)
            full = os.path.join(STATIC, name)
            if not os.path.isfile(full):
                return self.send(404, "not found", "text/plain")
            with open(full, "rb") as f:
                return self.send(200, f.read(), "text/javascript; charset=utf-8")
        if path == "/api/auth/logout":
            STORE.add({"kind": "logout", "method": "GET", "host": self.headers.get("Host")})
            return self.send(200, "{}", "application/json")
        if path == "/test":
            link = '<p><a id="blank-link" href="https://example.invalid/terms" target="_blank">Terms</a></p>'
            return self.send(200, page("Bridge test", link, ["bridge-test.js"]))
        if path == "/dialogs":
            return self.send(200, page("Dialogs test", "", ["dialogs-test.js"]))
        if path == "/frame":
            src = self.other_origin + "/iframe-probe"
            return self.send(200, page("Frame test", f'<iframe src="{src}" width="400" height="200"></iframe>'))
        if path == "/iframe-probe":
            return self.send(200, page("Iframe probe", "", ["iframe-probe.js"]))
        if path == "/bench":
            return self.send(200, page("Bench", "", ["bench.js"]))
        if path == "/wheel":
            return self.send(200, page("Wheel test", "<p style='height:3000px'>scroll</p>", ["wheel-test.js"]))
        title = "Zorvane " + (path.strip("/").capitalize() or "Home")
        if path in ROUTES or path.startswith("/fr/") or path.startswith("/de/"):
            return self.send(200, page(title, f"<p>Stand-in page for {path}</p>"))
        return self.send(404, page("Not found", f"<p>{path}</p>"))


class ProxyHandler(socketserver.StreamRequestHandler):
    """CONNECT tunnels and absolute-URL http requests, for the test names only."""

    routes = {}  # (host, port) -> local port
    rbufsize = 0  # unbuffered: nothing of the tunnelled bytes is held back here

    def handle(self):
        line = self.rfile.readline().decode("latin-1")
        parts = line.split()
        if len(parts) < 3:
            return
        method, target = parts[0], parts[1]
        headers = []
        while True:
            h = self.rfile.readline()
            if h in (b"\r\n", b"\n", b""):
                break
            headers.append(h)
        if method == "CONNECT":
            host, _, port = target.rpartition(":")
            local = self.routes.get((host.lower(), int(port or 443)))
            if local is None:
                self.wfile.write(b"HTTP/1.1 502 Unknown host\r\n\r\n")
                return
            upstream = socket.create_connection(("127.0.0.1", local))
            self.wfile.write(b"HTTP/1.1 200 Connection established\r\n\r\n")
            self.wfile.flush()
            self.pipe(self.connection, upstream)
            return
        url = urlsplit(target)
        local = self.routes.get(((url.hostname or "").lower(), url.port or 80))
        if local is None:
            self.wfile.write(b"HTTP/1.1 502 Unknown host\r\nContent-Length: 0\r\n\r\n")
            return
        upstream = socket.create_connection(("127.0.0.1", local))
        path = url.path or "/"
        if url.query:
            path += "?" + url.query
        upstream.sendall(f"{method} {path} {parts[2]}\r\n".encode() + b"".join(headers) + b"\r\n")
        self.pipe(self.connection, upstream)

    @staticmethod
    def pipe(client, upstream):
        sockets = [client, upstream]
        try:
            while True:
                readable, _, _ = select.select(sockets, [], [], 30)
                if not readable:
                    return
                for s in readable:
                    data = s.recv(65536)
                    if not data:
                        return
                    (upstream if s is client else client).sendall(data)
        except OSError:
            return
        finally:
            upstream.close()


class ThreadingTCPServer(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True


def make_certificate(cert_dir):
    cert = os.path.join(cert_dir, "cert.pem")
    key = os.path.join(cert_dir, "key.pem")
    if os.path.exists(cert) and os.path.exists(key):
        return cert, key
    os.makedirs(cert_dir, exist_ok=True)
    san = ",".join([f"DNS:{n}" for n in CERT_NAMES] + ["IP:127.0.0.1"])
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30",
                    "-subj", "/CN=" + SITE_HOST, "-addext", "subjectAltName=" + san,
                    "-keyout", key, "-out", cert], check=True, capture_output=True)
    return cert, key


def serve(server):
    threading.Thread(target=server.serve_forever, daemon=True).start()


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cert-dir", required=True)
    ap.add_argument("--site-port", type=int, default=8443)
    ap.add_argument("--other-port", type=int, default=8444)
    ap.add_argument("--http-port", type=int, default=8080)
    ap.add_argument("--proxy-port", type=int, default=8888)
    args = ap.parse_args()

    cert, key = make_certificate(args.cert_dir)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)

    def https_server(port, other_origin):
        handler = type("H", (Handler,), {"other_origin": other_origin})
        server = ThreadingHTTPServer(("127.0.0.1", port), handler)
        server.daemon_threads = True
        server.socket = context.wrap_socket(server.socket, server_side=True)
        return server

    servers = [
        https_server(args.site_port, f"https://{OTHER_HOST}"),
        https_server(args.other_port, f"https://{SITE_HOST}"),
        ThreadingHTTPServer(("127.0.0.1", args.http_port), type("H", (Handler,), {"other_origin": ""})),
    ]
    ProxyHandler.routes = {
        (SITE_HOST, 443): args.site_port,
        ("app." + SITE_HOST, 443): args.site_port,
        (OTHER_HOST, 443): args.other_port,
        (SITE_HOST, 80): args.http_port,
        ("127.0.0.1", args.site_port): args.site_port,
    }
    servers.append(ThreadingTCPServer(("127.0.0.1", args.proxy_port), ProxyHandler))
    for s in servers:
        serve(s)
    print(f"devsite ready: https://{SITE_HOST} (127.0.0.1:{args.site_port}), "
          f"https://{OTHER_HOST} (:{args.other_port}), http (:{args.http_port}), "
          f"proxy http://127.0.0.1:{args.proxy_port}, certificate {cert}", flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
