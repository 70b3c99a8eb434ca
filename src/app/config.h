#pragma once
// The compiled-in configuration record.

#include <string_view>

#include "shell/config.h"
#include "shell/result.h"

namespace zorvane_desktop_lib {

// The main window's web-engine arguments (138 characters).
inline constexpr std::string_view kEngineArgs =
    "--force_high_performance_gpu --ignore-gpu-blocklist --enable-gpu-rasterization "
    "--enable-zero-copy --enable-features=CanvasOopRasterization";

// Builds the record from the generated, compiled-in data: parses the start URL
// and the version; any failure is the configuration failure of start-up.
zorvane::shell::Result<zorvane::shell::Config> create_config();

}  // namespace zorvane_desktop_lib
