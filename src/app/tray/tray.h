#pragma once
// The tray icon, its menu, and minimise-to-tray.

#include "shell/app.h"

namespace zorvane_desktop_lib::tray {

zorvane::shell::Status build_tray(zorvane::shell::App& app);
void install_minimise_to_tray(zorvane::shell::App& app);

}  // namespace zorvane_desktop_lib::tray
