/*
 * Turns the generated, unchecked configuration values into the shell's Config record and stops at
 * the first failure, with an error prefixed "configuration: ". Versions are parsed as semantic
 * versions. Each window's start path is joined to the site origin. The icon's byte count is
 * checked against its dimensions, and every packaged page must have compressed contents.
 * create_config applies this to the build's own generated data.
 */
#include "app/config.h"

#include <string>
#include <utility>

#include "app/semver.h"
#include "app/start_url.h"

namespace zorvane_desktop_lib {

using zorvane::shell::Config;
using zorvane::shell::Error;
using zorvane::shell::Result;

namespace {

Error config_error(const std::string& text) {
  return Error("configuration: " + text);
}

}  // namespace

Result<Config> build_config(const ConfigData& data) {
  Config c;
  c.identity = data.identity;
  // The identity version is only checked and its parsed value is dropped, while the package
  // version is stored parsed.
  if (auto v = parse_semver(data.identity.version); !v.ok()) return config_error(v.error().message);
  auto package_version = parse_semver(data.package.version);
  if (!package_version.ok()) return config_error(package_version.error().message);
  c.package = {data.package.name, std::move(package_version).value(), data.package.authors,
               data.package.description, data.package.package_name};

  c.site_origin = data.site_origin;
  if (data.windows.empty()) return config_error("no window is defined");
  for (const auto& w : data.windows) {
    auto url = parse_start_url(data.site_origin, w.start_path);
    if (!url.ok()) return config_error(url.error().message);
    // Each window overwrites site_host, so the record keeps the host of the last window's start
    // URL.
    c.site_host = url->host;
    c.windows.push_back(w.config);
    c.windows.back().url = std::move(url->href);
  }

  c.global_api = data.global_api;
  c.content_security_policy = data.content_security_policy;
  c.deep_link_schemes = data.deep_link_schemes;
  c.icon_files = data.icon_files;

  // The icon uses four bytes per pixel, and width is widened to size_t before multiplying; for
  // example, 32 by 32 needs 4096 bytes. A zero dimension gives 0 and is refused.
  const std::size_t icon_bytes = std::size_t{data.icon_width} * data.icon_height * 4;
  if (icon_bytes == 0 || data.icon_rgba.size() != icon_bytes)
    return config_error("the window icon holds " + std::to_string(data.icon_rgba.size()) +
                        " bytes, not " + std::to_string(icon_bytes));
  c.default_window_icon = zorvane::shell::Icon{
      data.icon_width, data.icon_height, {data.icon_rgba.begin(), data.icon_rgba.end()}};

  // A single asset whose brotli bytes are empty fails the whole record, and its key names it in
  // the message.
  for (const auto& asset : data.assets)
    if (asset.brotli.empty()) return config_error("the page " + asset.key + " is empty");
  c.assets = data.assets;
  c.version_strings = data.version_strings;
  return c;
}

Result<Config> create_config() {
  return build_config(generated_config_data());
}

}  // namespace zorvane_desktop_lib
