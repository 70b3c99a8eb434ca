"""The generator of the configuration record: what it refuses, and what it puts in the page."""

import copy
import json
import os
import sys
import unittest

SOURCE_DIR = os.environ.get(
    "ZORVANE_SOURCE_DIR",
    os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
BROTLI = os.environ.get("ZORVANE_BROTLI", "brotli")
sys.path.insert(0, os.path.join(SOURCE_DIR, "tools", "configgen"))

import generate_config as gen  # noqa: E402

SETTINGS = {
    "site_origin": "https://zorvane.app",
    "community": {name: f"https://example.test/{name}" for name in gen.COMMUNITY},
}


def load_config():
    with open(os.path.join(SOURCE_DIR, "config", "zorvane.json"), encoding="utf-8") as f:
        return json.load(f)


def run(config=None, settings=None):
    return gen.generate(config or load_config(), settings or SETTINGS, SOURCE_DIR, BROTLI)


class SiteOrigin(unittest.TestCase):
    def test_refused_origins(self):
        for origin in ("http://zorvane.app", "https://zorvane.app/", "https://Zorvane.app",
                       "https://zorvane.app:443", "https://zorvane.app:080", "https://",
                       "zorvane.app", "https://zorvane.app/login", "https://user@zorvane.app",
                       'https://zorvane.app";alert(1);"', "https://zorvane.app:70000"):
            with self.subTest(origin=origin):
                settings = copy.deepcopy(SETTINGS)
                settings["site_origin"] = origin
                with self.assertRaisesRegex(gen.ConfigError, "site origin"):
                    run(settings=settings)

    def test_the_page_retries_at_the_configured_origin(self):
        settings = copy.deepcopy(SETTINGS)
        settings["site_origin"] = "https://dev.zorvane.test:8443"
        source, header, pages = run(settings=settings)
        plain, packed = pages["/index.html"]
        page = plain.decode("utf-8")
        self.assertIn('window.location.href = "https://dev.zorvane.test:8443/";', page)
        self.assertNotIn("@ZORVANE_", page)
        self.assertIn('kSiteOrigin = "https://dev.zorvane.test:8443";', header)
        self.assertIn("d.assets.push_back({\"/index.html\", \"text/html\", kAsset0, %d});" % len(plain),
                      source)
        self.assertLess(len(packed), len(plain))


class CommunityUrls(unittest.TestCase):
    def test_each_must_be_an_absolute_https_url(self):
        for url in ("http://example.test/a", "example.test/a", "https://", "https://a.test/ b",
                    "javascript:alert(1)"):
            with self.subTest(url=url):
                settings = copy.deepcopy(SETTINGS)
                settings["community"]["x"] = url
                with self.assertRaisesRegex(gen.ConfigError, "community URL x"):
                    run(settings=settings)

    def test_a_missing_one_is_named(self):
        settings = copy.deepcopy(SETTINGS)
        del settings["community"]["threads"]
        with self.assertRaisesRegex(gen.ConfigError, '"threads"'):
            run(settings=settings)


class WindowRows(unittest.TestCase):
    def mutate(self, change):
        config = load_config()
        change(config["windows"][0])
        return config

    def test_refused_windows(self):
        cases = [
            ("missing row", lambda w: w.pop("min_width"), r"missing rows \['min_width'\]"),
            ("unknown row", lambda w: w.update(zoom=1), r"unknown rows \['zoom'\]"),
            ("bad theme", lambda w: w.update(theme="purple"), '"theme" must be one of'),
            ("string as size", lambda w: w.update(width="1440"), '"width" must be a positive number'),
            ("bool as size", lambda w: w.update(height=True), '"height" must be a positive number'),
            ("number as flag", lambda w: w.update(resizable=1), '"resizable" must be true or false'),
            ("relative start", lambda w: w.update(start_path="login"), '"start_path" must be a path'),
            ("no main window", lambda w: w.update(label="other"), 'labelled "main"'),
        ]
        for name, change, message in cases:
            with self.subTest(name):
                with self.assertRaisesRegex(gen.ConfigError, message):
                    run(config=self.mutate(change))


class PackagedPage(unittest.TestCase):
    def test_a_leftover_placeholder_stops_the_build(self):
        import tempfile
        with tempfile.TemporaryDirectory() as tmp:
            page = os.path.join(tmp, "page.html")
            with open(page, "w", encoding="utf-8") as f:
                f.write('<a href="@ZORVANE_SITE_ROOT@">x</a>')
            config = load_config()
            config["assets"] = [{"key": "/index.html", "file": page, "mime_type": "text/html"}]
            with self.assertRaisesRegex(gen.ConfigError, "@ZORVANE_SITE_ROOT@"):
                run(config=config)


class Literals(unittest.TestCase):
    def test_cpp_strings_keep_every_byte(self):
        cases = [("plain", '"plain"'), ('a"b\\c', '"a\\042b\\134c"'), ("??=", '"\\077\\077="'),
                 ("©", '"\\302\\251"'), ("\n1", '"\\0121"')]
        for text, literal in cases:
            with self.subTest(text=text):
                self.assertEqual(gen.cpp_str(text), literal)


if __name__ == "__main__":
    unittest.main()
