// The Windows forms of the small-file helpers. Until the Windows front end
// supplies them (RoamingAppData, MoveFileExW), they report "not supported":
// the window state then starts empty and is not saved.

#include "shell/files.h"

namespace zorvane::shell {

Error os_error(int code) { return Error("os error (os error " + std::to_string(code) + ")", code); }

Result<std::optional<std::string>> read_file(const std::string&) {
  return Error("not supported");
}

Status replace_file(const std::string&, std::string_view) { return Error("not supported"); }

Result<std::string> xdg_config_home() { return Error("not supported"); }

}  // namespace zorvane::shell
