// The compiled-in configuration record: its rows as the shell receives them, and
// the checks that turn a bad generated value into the configuration failure.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/config.h"
#include "app/config_data.h"
#include "app/settings.h"

namespace {

using zorvane::shell::Config;
using zorvane::shell::Theme;
using zorvane::shell::WindowConfig;
using zorvane_desktop_lib::ConfigData;

const Config& record() {
  // One record is shared by every test here. .value() assumes create_config succeeds.
  static const Config c = zorvane_desktop_lib::create_config().value();
  return c;
}

TEST(ConfigRecord, IdentityAndPackage) {
  const Config& c = record();
  EXPECT_EQ(c.identity.product_name, "Zorvane");
  EXPECT_EQ(c.identity.version, "1.0.0");
  EXPECT_EQ(c.identity.identifier, "app.zorvane.desktop");
  EXPECT_EQ(c.package.name, "Zorvane");
  // The package version is kept as separate numeric parts plus an empty pre-release string.
  EXPECT_EQ(c.package.version.major, 1u);
  EXPECT_EQ(c.package.version.minor, 0u);
  EXPECT_EQ(c.package.version.patch, 0u);
  EXPECT_EQ(c.package.version.pre, "");
  EXPECT_EQ(c.package.authors, "Tessaly Works");
  EXPECT_EQ(c.package.description, "Zorvane native desktop client");
  EXPECT_EQ(c.package.package_name, "zorvane-desktop");
}

TEST(ConfigRecord, OneMainWindowStartingAtLogin) {
  const Config& c = record();
  // There is exactly one window, and it can be found by the label "main".
  ASSERT_EQ(c.windows.size(), 1u);
  const WindowConfig* w = c.window("main");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(c.site_origin, zorvane_desktop_lib::kSiteOrigin);
  EXPECT_EQ(w->url, std::string(zorvane_desktop_lib::kSiteOrigin) + "/login");
  EXPECT_EQ(c.site_origin.rfind("https://", 0), 0u);
  EXPECT_FALSE(c.site_host.empty());
  EXPECT_NE(c.site_origin.find(c.site_host), std::string::npos);
}

TEST(ConfigRecord, MainWindowRows) {
  const WindowConfig& w = *record().window("main");
  // Every window setting is pinned, so any change to the generated window rows fails here.
  EXPECT_TRUE(w.create);
  EXPECT_EQ(w.title, "Zorvane");
  EXPECT_EQ(w.width, 1440);
  EXPECT_EQ(w.height, 900);
  EXPECT_EQ(w.min_width, 1024);
  EXPECT_EQ(w.min_height, 640);
  // These are optional values; the || of their truth values fails if any one is set.
  EXPECT_FALSE(w.max_width || w.max_height || w.x || w.y);
  EXPECT_TRUE(w.center);
  EXPECT_FALSE(w.prevent_overflow);
  EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable);
  EXPECT_FALSE(w.fullscreen || w.maximized);
  EXPECT_TRUE(w.visible && w.decorations && w.shadow);
  EXPECT_FALSE(w.transparent || w.always_on_top || w.always_on_bottom);
  EXPECT_FALSE(w.visible_on_all_workspaces || w.content_protected || w.skip_taskbar);
  EXPECT_EQ(w.theme, Theme::Dark);
  EXPECT_TRUE(w.focus && w.focusable && w.drag_drop);
  EXPECT_FALSE(w.user_agent);
  EXPECT_FALSE(w.background_color);
  EXPECT_FALSE(w.engine_zoom_hotkeys);
  EXPECT_FALSE(w.browser_extensions || w.incognito || w.use_https_scheme || w.devtools);
  EXPECT_FALSE(w.background_throttling);
  EXPECT_TRUE(w.javascript && w.link_preview && w.autofill);
  EXPECT_EQ(w.scroll_bar_style, zorvane::shell::ScrollBarStyle::Default);
  EXPECT_FALSE(w.data_directory || w.data_store_identifier || w.proxy_url || w.parent ||
               w.window_class);
  EXPECT_TRUE(w.effects.empty());
}

TEST(ConfigRecord, EngineArguments) {
  const std::string expected =
      "--force_high_performance_gpu --ignore-gpu-blocklist --enable-gpu-rasterization "
      "--enable-zero-copy --enable-features=CanvasOopRasterization";
  // 138 is the byte length of the expected string. The size check fails even when only whitespace
  // differs.
  EXPECT_EQ(zorvane_desktop_lib::kEngineArgs.size(), 138u);
  EXPECT_EQ(zorvane_desktop_lib::kEngineArgs, expected);
  // The main window must receive the same argument string unchanged.
  EXPECT_EQ(record().window("main")->engine_args, expected);
}

TEST(ConfigRecord, SecuritySchemesIconsAndVersionBlock) {
  const Config& c = record();
  EXPECT_FALSE(c.content_security_policy);
  EXPECT_TRUE(c.global_api);
  EXPECT_EQ(c.deep_link_schemes, std::vector<std::string>{"zorvane"});
  EXPECT_EQ(c.icon_files, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                    "icons/128x128@2x.png", "icons/icon.icns",
                                                    "icons/icon.ico"}));
  const auto& v = c.version_strings;
  EXPECT_EQ(v.company_name, "Tessaly Works");
  EXPECT_EQ(v.file_description, "Zorvane");
  EXPECT_EQ(v.file_version, "1.0.0");
  EXPECT_EQ(v.legal_copyright, "Copyright \xC2\xA9 2026 Tessaly Works");
  EXPECT_EQ(v.product_name, "Zorvane");
  EXPECT_EQ(v.product_version, "1.0.0");
}

// A round ball on a transparent background: clear corners, an opaque cyan centre
// and anti-aliased (partly transparent) pixels along the rim.
TEST(ConfigRecord, DefaultWindowIconIsABall) {
  ASSERT_TRUE(record().default_window_icon);
  const auto& icon = *record().default_window_icon;
  // The icon is 32 by 32 RGBA, so 32 * 32 * 4 = 4096 bytes.
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  // Byte offset of pixel (x, y) is (y * 32 + x) * 4; for example, the centre (16, 16) starts at
  // byte 2112. Index 3 is alpha.
  const auto px = [&](unsigned x, unsigned y) { return &icon.rgba[(y * 32 + x) * 4]; };
  for (auto [x, y] : {std::pair{0u, 0u}, {31u, 0u}, {0u, 31u}, {31u, 31u}})
    EXPECT_EQ(px(x, y)[3], 0) << x << "," << y;
  const std::uint8_t* centre = px(16, 16);
  EXPECT_EQ(centre[3], 255);
  EXPECT_GT(centre[2], centre[0]);  // more blue than red
  EXPECT_GT(centre[1], centre[0]);  // more green than red
  int partial = 0;
  // Starting at 3 and stepping by 4 visits only alpha bytes. A pixel counts when its alpha is
  // strictly between 0 and 255.
  for (unsigned i = 3; i < icon.rgba.size(); i += 4)
    partial += icon.rgba[i] > 0 && icon.rgba[i] < 255;
  EXPECT_GT(partial, 0);
}

// Each bad generated value ends in an error, not a half-made record.
TEST(ConfigRecord, BadGeneratedValuesAreErrors) {
  struct Case {
    const char* name;
    std::function<void(ConfigData&)> spoil;
  };
  // The origin must match its serialised form exactly, so an upper-case host, an explicit default
  // port, a trailing slash or a path is each refused. A 4095-byte icon is one byte short of 32 *
  // 32 * 4.
  const Case cases[] = {
      {"plain http origin", [](ConfigData& d) { d.site_origin = "http://zorvane.app"; }},
      {"origin with a path", [](ConfigData& d) { d.site_origin = "https://zorvane.app/app"; }},
      {"origin with a trailing slash",
       [](ConfigData& d) { d.site_origin = "https://zorvane.app/"; }},
      {"origin not as it serialises", [](ConfigData& d) { d.site_origin = "https://Zorvane.app"; }},
      {"default port written out",
       [](ConfigData& d) { d.site_origin = "https://zorvane.app:443"; }},
      {"no scheme", [](ConfigData& d) { d.site_origin = "zorvane.app"; }},
      {"no host", [](ConfigData& d) { d.site_origin = "https://"; }},
      {"relative start path", [](ConfigData& d) { d.windows[0].start_path = "login"; }},
      {"short version", [](ConfigData& d) { d.identity.version = "1.0"; }},
      {"package version", [](ConfigData& d) { d.package.version = "1.0.0-"; }},
      {"no window", [](ConfigData& d) { d.windows.clear(); }},
      {"short icon", [](ConfigData& d) { d.icon_rgba = d.icon_rgba.first(4095); }},
      {"empty page", [](ConfigData& d) { d.assets[0].brotli = {}; }},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh copy of the generated data, so exactly one value is spoiled
    // per case.
    ConfigData data = zorvane_desktop_lib::generated_config_data();
    c.spoil(data);
    auto result = zorvane_desktop_lib::build_config(data);
    ASSERT_FALSE(result.ok()) << c.name;
    // The message must begin with "configuration: ", tested as a prefix with rfind at 0.
    EXPECT_EQ(result.error().message.rfind("configuration: ", 0), 0u) << c.name;
  }
}

TEST(ConfigRecord, OriginWithPortIsKept) {
  ConfigData data = zorvane_desktop_lib::generated_config_data();
  // A non-default port is kept in the origin and in the window URL before "/login". site_host
  // holds only the host name, without the port.
  data.site_origin = "https://localhost:8443";
  auto result = zorvane_desktop_lib::build_config(data);
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(result->window("main")->url, "https://localhost:8443/login");
  EXPECT_EQ(result->site_host, "localhost");
}

}  // namespace
