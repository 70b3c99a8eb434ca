#include "app/config.h"

namespace zorvane_desktop_lib {

using zorvane::shell::Config;
using zorvane::shell::Result;

// Placeholder until the build-time generator lands: the same values by hand.
Result<Config> create_config() {
  Config c;
  c.identity = {"Zorvane", "1.0.0", "app.zorvane.desktop"};
  c.site_origin = "https://zorvane.app";
  c.site_host = "zorvane.app";
  zorvane::shell::WindowConfig w;
  w.label = "main";
  w.url = c.site_origin + "/login";
  w.title = "Zorvane";
  w.width = 1440;
  w.height = 900;
  w.min_width = 1024;
  w.min_height = 640;
  w.theme = zorvane::shell::Theme::Dark;
  w.engine_args = std::string(kEngineArgs);
  c.windows.push_back(w);
  c.deep_link_schemes = {"zorvane"};
  return c;
}

}  // namespace zorvane_desktop_lib
