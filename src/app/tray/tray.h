#pragma once
// The tray icon, its menu, and minimise-to-tray.

#include <string_view>

#include "shell/app.h"
#include "shell/tray_model.h"

namespace zorvane_desktop_lib::tray {

inline constexpr std::string_view kTrayId = "main-tray";

// Adds the tray icon with its menu and handlers. Returns the platform's error
// when it cannot be built. Fatal when the configuration has no window icon.
zorvane::shell::Status build_tray(zorvane::shell::App& app);

// The tray menu's handler: reveal, go to the studio, or quit.
void handle_tray_menu_event(zorvane::shell::App& app, std::string_view item_id);
// The tray icon's handler: a left-button release reveals the main window.
void handle_tray_icon_event(zorvane::shell::App& app, const zorvane::shell::TrayIconEvent& event);

// Hides the main window whenever it is minimised. With no main window at the
// time of the call, nothing is installed.
void install_minimise_to_tray(zorvane::shell::App& app);

}  // namespace zorvane_desktop_lib::tray
