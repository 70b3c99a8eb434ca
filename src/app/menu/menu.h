#pragma once
// The menu bar.

#include "shell/app.h"

namespace zorvane_desktop_lib::menu {

// Builds the menu bar, installs it as the application menu, registers
// MenuActions and the menu event handler.
zorvane::shell::Status build_menu(zorvane::shell::App& app);

}  // namespace zorvane_desktop_lib::menu
