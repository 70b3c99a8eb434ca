#pragma once
// The per-user roaming folder and whole-file reads and replacements in it.

#include <optional>
#include <string>

#include "shell/result.h"

namespace zorvane::win32 {

// SHGetKnownFolderPath(FOLDERID_RoamingAppData).
shell::Result<std::wstring> roaming_app_data();

// The whole file; nullopt when it does not exist.
shell::Result<std::optional<std::string>> read_file(const std::wstring& path);

// Creates the folder and its missing parents.
shell::Status create_folders(const std::wstring& folder);

// Writes `bytes` to a temporary file beside `path`, then moves it over
// `path` (MoveFileExW with MOVEFILE_REPLACE_EXISTING): a reader sees the old
// file or the new one, never a part.
shell::Status replace_file(const std::wstring& path, const std::string& bytes);

}  // namespace zorvane::win32
