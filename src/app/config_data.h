#pragma once
// The configuration as the build generates it from the project's configuration
// file: plain values, not yet checked. `build_config` turns it into the record.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/config.h"
#include "shell/window_config.h"

namespace zorvane_desktop_lib {

struct ConfigData {
  struct Package {
    std::string name, version, authors, description, package_name;
  };
  struct Window {
    zorvane::shell::WindowConfig config;  // everything but the start URL
    std::string start_path;               // joined to the site origin
  };

  zorvane::shell::Identity identity;
  Package package;
  std::string site_origin;
  std::vector<Window> windows;
  bool global_api = true;
  std::optional<std::string> content_security_policy;
  std::vector<std::string> deep_link_schemes;
  std::vector<std::string> icon_files;
  std::uint32_t icon_width = 0, icon_height = 0;
  std::span<const std::uint8_t> icon_rgba;
  std::vector<zorvane::shell::Asset> assets;
  zorvane::shell::VersionStrings version_strings;
};

// Defined by the code the build generates.
ConfigData generated_config_data();

}  // namespace zorvane_desktop_lib
