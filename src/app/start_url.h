#pragma once
// The start URL of a window: the site origin followed by a path.

#include <string>
#include <string_view>

#include "shell/result.h"

namespace zorvane_desktop_lib {

struct StartUrl {
  std::string href;  // the URL as it serialises
  std::string host;  // the site origin's host
};

// Parses origin + path as an absolute URL. The origin must be an https origin
// written exactly as it serialises ("https://host[:port]", no path), and the path
// must begin with "/".
zorvane::shell::Result<StartUrl> parse_start_url(std::string_view origin, std::string_view path);

}  // namespace zorvane_desktop_lib
