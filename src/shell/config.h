/*
 * Plain data describing the application at start-up: identity, package metadata, the site it talks
 * to, windows, icons, compiled-in assets and version strings. Config adds lookups by window label
 * and by asset key.
 */
#pragma once
// The application's configuration record: made once at start-up, read-only after.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/window_config.h"

namespace zorvane::shell {

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
};

struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre, build;
};

struct PackageInfo {
  std::string name;
  SemVer version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct Icon {
  std::uint32_t width = 0, height = 0;
  // A 16 by 16 icon therefore holds 1024 bytes.
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

// A file served at the program's own local origin.
struct Asset {
  std::string key;  // "/index.html"
  std::string mime_type;
  std::span<const std::uint8_t> brotli;  // compressed bytes, compiled in
  // The exact decoded length; decode_asset rejects a stream that decodes to any other size.
  std::size_t plain_size = 0;
};

struct VersionStrings {
  std::string company_name, file_description, file_version, legal_copyright, product_name,
      product_version;
};

struct Config {
  Identity identity;
  PackageInfo package;
  // site_host is kept separately from site_origin, and the bridge builds its permission check from
  // the host.
  std::string site_origin;  // "https://host"
  std::string site_host;
  std::vector<WindowConfig> windows;
  bool global_api = true;
  std::optional<std::string> content_security_policy;
  std::vector<std::string> deep_link_schemes;
  std::vector<std::string> icon_files;
  std::optional<Icon> default_window_icon;
  std::vector<Asset> assets;
  VersionStrings version_strings;

  // A linear search in which the first window with a matching label wins, and null means none
  // matches. asset() below works the same way by key.
  const WindowConfig* window(std::string_view label) const {
    for (const auto& w : windows)
      if (w.label == label) return &w;
    return nullptr;
  }
  const Asset* asset(std::string_view key) const {
    for (const auto& a : assets)
      if (a.key == key) return &a;
    return nullptr;
  }
};

}  // namespace zorvane::shell
