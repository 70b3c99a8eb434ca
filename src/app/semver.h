#pragma once
// Semantic versions (https://semver.org/, 2.0.0).

#include <string_view>

#include "shell/config.h"
#include "shell/result.h"

namespace zorvane_desktop_lib {

// Parses "MAJOR.MINOR.PATCH[-PRERELEASE][+BUILD]"; anything else is an error.
zorvane::shell::Result<zorvane::shell::SemVer> parse_semver(std::string_view text);

}  // namespace zorvane_desktop_lib
