#pragma once
// The compiled-in configuration record.

#include <string_view>

#include "app/config_data.h"
#include "app/generated/config_values.h"
#include "shell/config.h"
#include "shell/result.h"

namespace zorvane_desktop_lib {

// The main window's web-engine arguments (138 characters), from the project's
// configuration file.
inline constexpr std::string_view kEngineArgs = generated::kMainWindowEngineArgs;

// Checks the generated values and builds the record: parses each window's start
// URL (site origin + start path) as an absolute URL and the versions as semantic
// versions, and attaches the icon and the packaged pages. Any failure is an error.
zorvane::shell::Result<zorvane::shell::Config> build_config(const ConfigData& data);

// The record of this build; any failure is the configuration failure of start-up.
zorvane::shell::Result<zorvane::shell::Config> create_config();

}  // namespace zorvane_desktop_lib
