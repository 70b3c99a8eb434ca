#!/usr/bin/env python3
"""Turns the project's configuration file into the compiled-in configuration record.

    generate_config.py --config config/zorvane.json --source-dir . --settings settings.json
                       --brotli /usr/bin/brotli --out-source config_data.cpp
                       --out-header config_values.h [--out-page index.html]

settings.json holds the build's own settings: {"site_origin": ..., "community": {name: url}}.
Every row of the window definition must be present in the configuration file; an unknown
or missing row, a malformed origin or URL, or a leftover placeholder in a packaged page
stops the build with a message on stderr."""

import argparse
import json
import os
import re
import subprocess
import sys
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ball import draw_ball  # noqa: E402


class ConfigError(Exception):
    pass


# The site origin as an origin serialises: lower-case https host, an optional non-default port.
ORIGIN_RE = re.compile(
    r"^https://[a-z0-9](?:[a-z0-9-]*[a-z0-9])?(?:\.[a-z0-9](?:[a-z0-9-]*[a-z0-9])?)*"
    r"(?::([0-9]{1,5}))?$")
PLACEHOLDER_RE = re.compile(r"@ZORVANE_[A-Z_]*@")
COMMUNITY = ("youtube", "instagram", "tiktok", "x", "threads")

# Row of the window definition -> (kind, field of zorvane::shell::WindowConfig).
WINDOW_ROWS = {
    "label": ("str", "label"),
    "create": ("bool", "create"),
    "start_path": ("path", "url"),
    "title": ("str", "title"),
    "width": ("num", "width"),
    "height": ("num", "height"),
    "min_width": ("opt_num", "min_width"),
    "min_height": ("opt_num", "min_height"),
    "max_width": ("opt_num", "max_width"),
    "max_height": ("opt_num", "max_height"),
    "x": ("opt_num", "x"),
    "y": ("opt_num", "y"),
    "center": ("bool", "center"),
    "prevent_overflow": ("bool", "prevent_overflow"),
    "resizable": ("bool", "resizable"),
    "maximizable": ("bool", "maximizable"),
    "minimizable": ("bool", "minimizable"),
    "closable": ("bool", "closable"),
    "fullscreen": ("bool", "fullscreen"),
    "maximized": ("bool", "maximized"),
    "visible": ("bool", "visible"),
    "decorations": ("bool", "decorations"),
    "shadow": ("bool", "shadow"),
    "transparent": ("bool", "transparent"),
    "always_on_top": ("bool", "always_on_top"),
    "always_on_bottom": ("bool", "always_on_bottom"),
    "visible_on_all_workspaces": ("bool", "visible_on_all_workspaces"),
    "content_protected": ("bool", "content_protected"),
    "skip_taskbar": ("bool", "skip_taskbar"),
    "theme": ("theme", "theme"),
    "focus": ("bool", "focus"),
    "focusable": ("bool", "focusable"),
    "drag_drop": ("bool", "drag_drop"),
    "user_agent": ("opt_str", "user_agent"),
    "engine_args": ("str", "engine_args"),
    "background_color": ("opt_str", "background_color"),
    "engine_zoom_hotkeys": ("bool", "engine_zoom_hotkeys"),
    "browser_extensions": ("bool", "browser_extensions"),
    "incognito": ("bool", "incognito"),
    "use_https_scheme": ("bool", "use_https_scheme"),
    "devtools": ("bool", "devtools"),
    "background_throttling": ("throttling", "background_throttling"),
    "javascript": ("bool", "javascript"),
    "link_preview": ("bool", "link_preview"),
    "autofill": ("bool", "autofill"),
    "scroll_bar_style": ("scroll_bar", "scroll_bar_style"),
    "data_directory": ("opt_str", "data_directory"),
    "data_store_identifier": ("opt_str", "data_store_identifier"),
    "proxy_url": ("opt_str", "proxy_url"),
    "parent": ("opt_str", "parent"),
    "window_class": ("opt_str", "window_class"),
    "effects": ("str_list", "effects"),
}
THEMES = {None: "FollowSystem", "light": "Light", "dark": "Dark"}
THROTTLING = {None: None, "disabled": "Disabled", "suspend": "Suspend", "throttle": "Throttle"}
SCROLL_BARS = {None: "Default", "default": "Default", "fluent-overlay": "FluentOverlay"}


# --- C++ text -------------------------------------------------------------------------------

def cpp_str(text):
    """A C++ string literal holding the UTF-8 bytes of text exactly."""
    out = []
    for b in text.encode("utf-8"):
        c = chr(b)
        if 0x20 <= b < 0x7F and c not in '"\\?':
            out.append(c)
        else:
            out.append("\\%03o" % b)
    return '"' + "".join(out) + '"'


def cpp_bool(value):
    return "true" if value else "false"


def cpp_num(value):
    return repr(float(value))


def cpp_bytes(name, data):
    lines = []
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",")
    return "constexpr std::uint8_t %s[] = {\n%s\n};\n" % (name, "\n".join(lines))


# --- checks ---------------------------------------------------------------------------------

def need(obj, key, kind, where):
    if key not in obj:
        raise ConfigError(f"{where}: missing \"{key}\"")
    value = obj[key]
    if kind is not None and not isinstance(value, kind) or (kind is int and isinstance(value, bool)):
        raise ConfigError(f"{where}: \"{key}\" has the wrong type")
    return value


def check_origin(origin):
    m = ORIGIN_RE.match(origin)
    if not m:
        raise ConfigError(f"site origin {origin!r} is not an https origin (https://host[:port], "
                          "lower case, no path)")
    if m.group(1) is not None:
        port = int(m.group(1))
        if port == 443 or port == 0 or port > 65535 or m.group(1).startswith("0"):
            raise ConfigError(f"site origin {origin!r}: the port must be written as the origin "
                              "serialises it (omit 443)")
    return origin


def check_link(name, url):
    if not isinstance(url, str) or any(ord(c) <= 0x20 or ord(c) == 0x7F for c in url):
        raise ConfigError(f"community URL {name}: {url!r} is not a URL")
    parts = urllib.parse.urlsplit(url)
    if parts.scheme != "https" or not parts.hostname:
        raise ConfigError(f"community URL {name}: {url!r} is not an absolute https URL")
    return url


def window_rows(window, index):
    where = f"window {index}"
    if not isinstance(window, dict):
        raise ConfigError(f"{where}: not an object")
    unknown = sorted(set(window) - set(WINDOW_ROWS))
    if unknown:
        raise ConfigError(f"{where}: unknown rows {unknown}")
    missing = [k for k in WINDOW_ROWS if k not in window]
    if missing:
        raise ConfigError(f"{where}: missing rows {missing}")
    lines = []
    for key, (kind, field) in WINDOW_ROWS.items():
        value = window[key]
        target = f"w.config.{field}"
        if kind == "str":
            if not isinstance(value, str):
                raise ConfigError(f"{where}: \"{key}\" must be a string")
            lines.append(f"{target} = {cpp_str(value)};")
        elif kind == "path":
            if not isinstance(value, str) or not value.startswith("/"):
                raise ConfigError(f"{where}: \"{key}\" must be a path beginning with \"/\"")
            lines.append(f"w.start_path = {cpp_str(value)};")
        elif kind == "bool":
            if not isinstance(value, bool):
                raise ConfigError(f"{where}: \"{key}\" must be true or false")
            lines.append(f"{target} = {cpp_bool(value)};")
        elif kind in ("num", "opt_num"):
            if value is None and kind == "opt_num":
                lines.append(f"{target} = std::nullopt;")
                continue
            if isinstance(value, bool) or not isinstance(value, (int, float)) or value <= 0:
                raise ConfigError(f"{where}: \"{key}\" must be a positive number")
            lines.append(f"{target} = {cpp_num(value)};")
        elif kind == "opt_str":
            if value is None:
                lines.append(f"{target} = std::nullopt;")
            elif isinstance(value, str):
                lines.append(f"{target} = std::string({cpp_str(value)});")
            else:
                raise ConfigError(f"{where}: \"{key}\" must be a string or null")
        elif kind == "str_list":
            if not isinstance(value, list) or not all(isinstance(v, str) for v in value):
                raise ConfigError(f"{where}: \"{key}\" must be a list of strings")
            lines.append(f"{target} = {{{', '.join(cpp_str(v) for v in value)}}};")
        else:
            table, enum = {
                "theme": (THEMES, "Theme"),
                "throttling": (THROTTLING, "BackgroundThrottling"),
                "scroll_bar": (SCROLL_BARS, "ScrollBarStyle"),
            }[kind]
            if value not in table:
                raise ConfigError(f"{where}: \"{key}\" must be one of {sorted(k for k in table if k)}"
                                  " or null")
            name = table[value]
            lines.append(f"{target} = " + (f"shell::{enum}::{name};" if name else "std::nullopt;"))
    return lines


# --- the packaged pages ---------------------------------------------------------------------

def js_string_body(text):
    """text escaped for a double-quoted JavaScript string inside a <script> element."""
    return json.dumps(text)[1:-1].replace("<", "\\u003c").replace(">", "\\u003e")


def brotli_compress(brotli, plain):
    packed = subprocess.run([brotli, "-c", "-q", "11"], input=plain, capture_output=True,
                            check=True).stdout
    back = subprocess.run([brotli, "-d", "-c"], input=packed, capture_output=True,
                          check=True).stdout
    if back != plain:
        raise ConfigError("brotli did not give back the page it compressed")
    return packed


def packaged_page(source_dir, asset, origin):
    path = os.path.join(source_dir, need(asset, "file", str, "asset"))
    with open(path, "rb") as f:
        text = f.read().decode("utf-8")
    text = text.replace("@ZORVANE_SITE_ORIGIN@", js_string_body(origin))
    left = PLACEHOLDER_RE.findall(text)
    if left:
        raise ConfigError(f"{asset['file']}: unknown placeholders {sorted(set(left))}")
    return text.encode("utf-8")


# --- the record -----------------------------------------------------------------------------

def generate(config, settings, source_dir, brotli):
    origin = check_origin(need(settings, "site_origin", str, "settings"))
    community = need(settings, "community", dict, "settings")
    links = {name: check_link(name, need(community, name, str, "community")) for name in COMMUNITY}

    identity = need(config, "identity", dict, "config")
    package = need(config, "package", dict, "config")
    security = need(config, "security", dict, "config")
    strings = need(config, "version_strings", dict, "config")
    icon = need(config, "default_window_icon", dict, "config")
    windows = need(config, "windows", list, "config")
    schemes = need(config, "deep_link_schemes", list, "config")
    icon_files = need(config, "icons", list, "config")
    assets = need(config, "assets", list, "config")

    mains = [w for w in windows if isinstance(w, dict) and w.get("label") == "main"]
    if len(mains) != 1:
        raise ConfigError("the configuration must define exactly one window labelled \"main\"")
    width = need(icon, "width", int, "default_window_icon")
    height = need(icon, "height", int, "default_window_icon")
    if width != height or width <= 0:
        raise ConfigError("default_window_icon: the ball is drawn square; width and height differ")
    for scheme in schemes:
        if not isinstance(scheme, str) or not re.match(r"^[a-z][a-z0-9+.-]*$", scheme):
            raise ConfigError(f"deep link scheme {scheme!r} is not a URL scheme")
    csp = need(security, "content_security_policy", None, "security")
    if csp is not None and not isinstance(csp, str):
        raise ConfigError("security: \"content_security_policy\" must be a string or null")

    body = []
    body.append("d.identity.product_name = %s;" % cpp_str(need(identity, "product_name", str, "identity")))
    body.append("d.identity.version = %s;" % cpp_str(need(identity, "version", str, "identity")))
    body.append("d.identity.identifier = %s;" % cpp_str(need(identity, "identifier", str, "identity")))
    for key in ("name", "version", "authors", "description", "package_name"):
        body.append("d.package.%s = %s;" % (key, cpp_str(need(package, key, str, "package"))))
    body.append("d.site_origin = %s;" % cpp_str(origin))
    for i, window in enumerate(windows):
        body.append("{")
        body.append("  ConfigData::Window w;")
        body += ["  " + line for line in window_rows(window, i)]
        body.append("  d.windows.push_back(std::move(w));")
        body.append("}")
    body.append("d.global_api = %s;" % cpp_bool(need(security, "global_api", bool, "security")))
    body.append("d.content_security_policy = %s;" %
                ("std::nullopt" if csp is None else "std::string(%s)" % cpp_str(csp)))
    body.append("d.deep_link_schemes = {%s};" % ", ".join(cpp_str(s) for s in schemes))
    body.append("d.icon_files = {%s};" % ", ".join(cpp_str(need({"f": f}, "f", str, "icons"))
                                                  for f in icon_files))
    body.append("d.icon_width = %d;" % width)
    body.append("d.icon_height = %d;" % height)
    body.append("d.icon_rgba = kWindowIcon;")
    fields = {"CompanyName": "company_name", "FileDescription": "file_description",
              "FileVersion": "file_version", "LegalCopyright": "legal_copyright",
              "ProductName": "product_name", "ProductVersion": "product_version"}
    for key, field in fields.items():
        body.append("d.version_strings.%s = %s;" % (field, cpp_str(need(strings, key, str, "version_strings"))))

    arrays = [cpp_bytes("kWindowIcon", draw_ball(width))]
    pages = {}
    for i, asset in enumerate(assets):
        key = need(asset, "key", str, "asset")
        mime = need(asset, "mime_type", str, "asset")
        if not key.startswith("/"):
            raise ConfigError(f"asset key {key!r} must begin with \"/\"")
        plain = packaged_page(source_dir, asset, origin)
        packed = brotli_compress(brotli, plain)
        pages[key] = (plain, packed)
        arrays.append(cpp_bytes(f"kAsset{i}", packed))
        body.append("d.assets.push_back({%s, %s, kAsset%d, %d});" % (cpp_str(key), cpp_str(mime), i,
                                                                     len(plain)))

    source = GENERATED + "\n".join([
        "#include <cstdint>",
        "#include <optional>",
        "#include <string>",
        "#include <utility>",
        "",
        '#include "app/config_data.h"',
        "",
        "namespace zorvane_desktop_lib {",
        "",
        "namespace {",
        "",
        "\n".join(arrays),
        "}  // namespace",
        "",
        "ConfigData generated_config_data() {",
        "  namespace shell = zorvane::shell;",
        "  ConfigData d;",
        "\n".join("  " + line for line in body),
        "  return d;",
        "}",
        "",
        "}  // namespace zorvane_desktop_lib",
        "",
    ])

    constants = [("kSiteOrigin", origin),
                 ("kMainWindowEngineArgs", mains[0]["engine_args"])]
    constants += [("kCommunity" + name.capitalize(), links[name]) for name in COMMUNITY]
    header = GENERATED + "\n".join([
        "#pragma once",
        "",
        "#include <string_view>",
        "",
        "namespace zorvane_desktop_lib::generated {",
        "",
        "\n".join("inline constexpr std::string_view %s = %s;" % (n, cpp_str(v))
                  for n, v in constants),
        "",
        "}  // namespace zorvane_desktop_lib::generated",
        "",
    ])
    return source, header, pages


GENERATED = ("// Generated at build time by tools/configgen/generate_config.py from the project's\n"
             "// configuration file. Do not edit.\n")


def write_if_changed(path, data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    tmp = "%s.%d.tmp" % (path, os.getpid())  # two runs of a parallel build may overlap
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--config", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--settings", required=True)
    parser.add_argument("--brotli", default="brotli")
    parser.add_argument("--out-source", required=True)
    parser.add_argument("--out-header", required=True)
    parser.add_argument("--out-page-dir")
    args = parser.parse_args()
    try:
        with open(args.config, encoding="utf-8") as f:
            config = json.load(f)
        with open(args.settings, encoding="utf-8") as f:
            settings = json.load(f)
        source, header, pages = generate(config, settings, args.source_dir, args.brotli)
    except (ConfigError, json.JSONDecodeError, OSError, subprocess.CalledProcessError) as e:
        print(f"generate_config: {e}", file=sys.stderr)
        return 1
    write_if_changed(args.out_source, source)
    write_if_changed(args.out_header, header)
    if args.out_page_dir:
        for key, (plain, packed) in pages.items():
            name = key.lstrip("/")
            write_if_changed(os.path.join(args.out_page_dir, name), plain)
            write_if_changed(os.path.join(args.out_page_dir, name + ".br"), packed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
