// The offline page as the program carries it: Brotli-compressed under "/index.html".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/config.h"
#include "app/settings.h"
#include "shell/assets.h"

namespace {

using zorvane::shell::Asset;
using zorvane::shell::decode_asset;

const Asset& page_asset() {
  // The configuration is built once for the whole binary. Both .value() and the dereference below
  // assume that building it and finding "/index.html" succeed.
  static const zorvane::shell::Config c = zorvane_desktop_lib::create_config().value();
  static const Asset a = *c.asset("/index.html");
  return a;
}

std::string page() {
  // The page is decompressed afresh on each call.
  return decode_asset(page_asset()).value();
}

TEST(ConfigPage, StoredCompressedUnderIndexHtml) {
  const Asset& a = page_asset();
  EXPECT_EQ(a.key, "/index.html");
  EXPECT_EQ(a.mime_type, "text/html");
  // The compressed stream must be smaller than the page, and decoding must give exactly plain_size
  // bytes.
  EXPECT_LT(a.brotli.size(), a.plain_size);
  auto plain = decode_asset(a);
  ASSERT_TRUE(plain.ok()) << plain.error().message;
  EXPECT_EQ(plain->size(), a.plain_size);
}

TEST(ConfigPage, Texts) {
  const std::string p = page();
  // Each text is a plain substring search, and a failure prints the missing text.
  for (const char* text : {
           "<html lang=\"en\">",
           "<meta charset=\"UTF-8\" />",
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />",
           "<meta name=\"color-scheme\" content=\"dark\" />",
           "<title>Zorvane</title>",
           "<h1>Zorvane</h1>",
           "<p>You appear to be offline. Zorvane needs a connection to load your studio, saves, "
           "and library.</p>",
           ">Retry connection</button>",
       })
    EXPECT_NE(p.find(text), std::string::npos) << text;
}

TEST(ConfigPage, LooksAndPulse) {
  const std::string p = page();
  // The hover rule includes a newline and eight spaces, so it also pins the page's indentation
  // there.
  for (const char* rule : {
           "background: #0a0a0a;",
           "color: #e5e7eb;",
           "font-family: ui-sans-serif, system-ui, -apple-system, \"Segoe UI\", Roboto, "
           "sans-serif;",
           "gap: 18px;",
           "padding: 24px;",
           "border-radius: 22px;",
           "background: radial-gradient(circle at 30% 30%, #22d3ee, #06b6d4 55%, #0e7490);",
           "box-shadow: 0 12px 40px rgba(6, 182, 212, 0.35);",
           "animation: pulse 2.2s ease-in-out infinite;",
           "transform: scale(0.94);",
           "opacity: 0.85;",
           "letter-spacing: -0.01em;",
           "max-width: 380px;",
           "color: #9ca3af;",
           "padding: 10px 18px;",
           "background: #06b6d4;",
           "color: #06202a;",
           "button:hover {\n        background: #22d3ee;",
       })
    EXPECT_NE(p.find(rule), std::string::npos) << rule;
}

// The retry button leaves for the site's root (not "/login") at the configured origin.
TEST(ConfigPage, RetryGoesToTheSiteRoot) {
  const std::string p = page();
  // The target is kSiteOrigin with "/" appended, inside the exact script line.
  const std::string target =
      "window.location.href = \"" + std::string(zorvane_desktop_lib::kSiteOrigin) + "/\";";
  EXPECT_NE(p.find(target), std::string::npos) << target;
  EXPECT_EQ(p.find("/login"), std::string::npos);
  // No text of the form "@ZORVANE_" may survive into the page.
  EXPECT_EQ(p.find("@ZORVANE_"), std::string::npos);
}

TEST(ConfigPage, DamagedStreamsAreErrors) {
  const Asset& good = page_asset();
  const std::vector<std::uint8_t> garbage{0xde, 0xad, 0xbe, 0xef};
  struct Case {
    const char* name;
    Asset asset;
  };
  // Cutting the stream to its first half, replacing it with four unrelated bytes, or emptying it
  // must fail. So must a declared size one byte off in either direction, which means decode_asset
  // requires the output length to equal plain_size exactly.
  const Case cases[] = {
      {"truncated",
       {good.key, good.mime_type, good.brotli.first(good.brotli.size() / 2), good.plain_size}},
      {"not brotli", {good.key, good.mime_type, garbage, good.plain_size}},
      {"empty", {good.key, good.mime_type, {}, good.plain_size}},
      {"longer than declared", {good.key, good.mime_type, good.brotli, good.plain_size - 1}},
      {"shorter than declared", {good.key, good.mime_type, good.brotli, good.plain_size + 1}},
  };
  // Each case is decoded separately, and a failure prints its name.
  for (const auto& c : cases) EXPECT_FALSE(decode_asset(c.asset).ok()) << c.name;
}

}  // namespace
