#pragma once
// Small files the program keeps for itself, and where they live.

#include <optional>
#include <string>
#include <string_view>

#include "shell/result.h"

namespace zorvane::shell {

// "<text> (os error <code>)", the form every system error takes in answers.
Error os_error(int code);

// The whole file; nullopt when it does not exist.
Result<std::optional<std::string>> read_file(const std::string& path);

// Replaces the file's content as a whole: creates the folder (and missing
// parents), writes a temporary file beside the target, flushes it to disk and
// renames it over the target. A failure at any point leaves the previous file
// as it was; a crash leaves either the old or the new content.
Status replace_file(const std::string& path, std::string_view content);

// The per-user configuration folder: $XDG_CONFIG_HOME when it is an absolute
// path, otherwise ~/.config.
Result<std::string> xdg_config_home();

}  // namespace zorvane::shell
